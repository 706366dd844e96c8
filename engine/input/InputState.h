#pragma once
// What the player did this frame: the pointer (left mouse button, the first touch or
// Space), keys and window events. The frame loop fills it once per frame from SDL;
// a bot or a test drives it through the Inject calls with the same semantics.
//
// Frame protocol: BeginFrame() clears the "this frame" edges, then PollSdlEvents()
// and/or Inject*() apply what happened; everything read afterwards describes this
// frame. A press and a release inside one frame report both edges (a quick tap is
// never lost) and leave the pointer not held.

#include "engine/input/GamepadButton.h"
#include "engine/input/Key.h"

#include <glm/vec2.hpp>

#include <bitset>
#include <cstdint>

union SDL_Event;

namespace engine {

// Where a press came from. Space holds the pointer like a finger but must never
// click a UI button, so the UI reads ScreenPointer() and the crowd reads Pointer().
enum class PointerSource : std::uint8_t { None, Mouse, Touch, Keyboard };

// Window happenings the application reacts to.
enum class WindowEvent : std::uint8_t { FocusLost, FocusGained, Minimized, Restored, CloseRequested, Resized };

// Edges and level of one button-like input within the current frame.
struct PressState {
  bool down = false;  // went down this frame
  bool held = false;  // is down at the end of the events seen so far
  bool up = false;    // went up this frame
  bool operator==(const PressState&) const = default;
};

inline constexpr std::size_t KeyCount = static_cast<std::size_t>(Key::Count);

// Everything game code can read of one frame's input: what a recording keeps and a
// playback puts back. Window happenings are not part of it.
struct TickInput {
  PressState pointer;  // any source, after the run key and toggle
  PressState screen;   // mouse or first touch
  PointerSource pressedBy = PointerSource::None;
  glm::vec2 position{0.0f, 0.0f};  // window pixels
  std::bitset<KeyCount> keysDown;
  std::bitset<KeyCount> keysHeld;
  std::bitset<KeyCount> keysUp;
  bool operator==(const TickInput&) const = default;
};

class InputState {
 public:
  // Starts a new frame: forgets this frame's edges, keeps what is held.
  void BeginFrame();
  // Reads every pending SDL event (needs SDL's event subsystem; does nothing without it).
  void PollSdlEvents();
  // Applies one SDL event; PollSdlEvents calls it, tests may too.
  void HandleSdlEvent(const SDL_Event& event);

  // Injection for bots and tests; the SDL path goes through the same calls.
  void InjectPointer(bool down, glm::vec2 position, PointerSource source = PointerSource::Mouse);
  void InjectPointerMove(glm::vec2 position);
  // A controller's run inputs (its run button, the right trigger): either held holds
  // the run key, as Space does.
  void SetGamepadRun(bool runButton, bool trigger);
  void InjectKey(Key key, bool down);  // the run key also presses or releases the pointer
  void InjectWindowEvent(WindowEvent event, glm::ivec2 newSize = {0, 0});
  // Touch positions arrive normalised; this scales them. Resized events update it.
  void SetWindowSize(glm::ivec2 size);

  // The key that holds the pointer like a finger (Space unless remapped). Escape, R,
  // the F-keys and the controller's south button keep their own jobs and are refused
  // (false). A held run key is let go first.
  bool SetRunKey(Key key);
  Key RunKey() const { return _runKey; }
  static bool CanBeRunKey(Key key);
  // The controller button that runs as the run key does (the south button unless
  // remapped); the right trigger runs whatever it is. Start (Esc), the guide button
  // and the D-pad (the arrow keys) keep their own jobs and are refused (false). A held
  // run button is let go first; the new one runs from its next press.
  bool SetRunButton(GamepadButton button);
  GamepadButton RunButton() const { return _runButton; }
  static bool CanBeRunButton(GamepadButton button);
  // Toggle to run: a press of any source starts the crowd's pointer and the next
  // press lets it go; releases are ignored. The screen pointer (what clicks buttons)
  // stays as the hand does.
  void SetToggleToRun(bool on);
  bool ToggleToRun() const { return _toggleToRun; }
  // Lets a toggled pointer go now (an "up" this frame), as a lifted finger would be
  // when a button took the press: the game calls it when play starts and when the
  // settings panel opens or closes. Does nothing when the toggle is off.
  void ReleaseToggledPointer();

  // This frame's input as game code reads it, and its replacement (playback).
  TickInput Capture() const;
  void Restore(const TickInput& tick);

  // Any source: what makes the crowd run.
  PressState Pointer() const;
  // Mouse or first touch only: what may click the UI.
  PressState ScreenPointer() const;
  // The source whose press started the current hold (or the last one); None before any.
  PointerSource PressedBy() const { return _pressedBy; }
  bool IsHeldBy(PointerSource source) const;
  // Window pixels, origin top-left; the last mouse or first-touch position.
  glm::vec2 PointerPosition() const { return _pointerPosition; }

  bool KeyDown(Key key) const { return _keysDown.test(Index(key)); }
  bool KeyHeld(Key key) const { return _keysHeld.test(Index(key)); }
  bool KeyUp(Key key) const { return _keysUp.test(Index(key)); }
  // The lowest key that went down this frame; Unknown when none did.
  Key FirstKeyDown() const;
  // The lowest controller button that went down this frame (a trigger: pressed past
  // its middle); None when none did.
  GamepadButton FirstGamepadButtonDown() const;

  // Application pause: focus lost or minimised. Edges fire once per change of IsPaused.
  bool PauseStarted() const { return _pauseStarted; }
  bool PauseEnded() const { return _pauseEnded; }
  bool IsPaused() const { return !_focused || _minimized; }
  // Close button or SDL_QUIT; stays set once requested.
  bool QuitRequested() const { return _quitRequested; }
  bool Resized() const { return _resized; }
  glm::ivec2 WindowSize() const { return _windowSize; }

 private:
  static std::size_t Index(Key key) { return static_cast<std::size_t>(key); }
  void SetSourceHeld(PointerSource source, bool held);
  void SetGamepadButton(GamepadButton button, bool held);
  void ReleaseEverything();
  void SetPaused(bool focused, bool minimized);

  PressState _pointer;  // aggregate of mouse, touch and Space
  PressState _screen;   // aggregate of mouse and touch
  bool _mouseHeld = false;
  bool _touchHeld = false;
  bool _spaceHeld = false;
  bool _padRunButton = false;  // a controller's run button
  bool _padTrigger = false;    // a controller's right trigger, past its press point
  GamepadButton _runButton = GamepadButton::South;
  std::bitset<GamepadButtonCount> _padDown;  // went down this frame
  std::bitset<GamepadButtonCount> _padHeld;  // down now (a trigger: past its press point)
  std::int64_t _trackedFinger = -1;          // SDL finger id of the first touch, -1 when none
  PointerSource _pressedBy = PointerSource::None;
  glm::vec2 _pointerPosition{0.0f, 0.0f};  // window pixels
  Key _runKey = Key::Space;
  bool _toggleToRun = false;
  bool _toggleHeld = false;  // with the toggle on: the crowd's pointer is down

  std::bitset<KeyCount> _keysDown;
  std::bitset<KeyCount> _keysHeld;
  std::bitset<KeyCount> _keysUp;

  bool _focused = true;
  bool _minimized = false;
  bool _pauseStarted = false;
  bool _pauseEnded = false;
  bool _quitRequested = false;
  bool _resized = false;
  glm::ivec2 _windowSize{540, 960};  // window pixels
};

}  // namespace engine
