#pragma once
// Frame step 2: what the player did since the last frame becomes this frame's input.
// Everything that happens between frames (SDL events in a window, presses by a bot
// or a test in a headless run) is queued in arrival order and applied at once in
// BeginFrame, so every component reads the same edges for the whole frame: the
// pointer went down, is held, went up; keys went down. A press and a release
// queued for one frame report both edges and leave the pointer up.
//
// The windowed program hands each SDL event to FeedSdlEvent; headless code presses
// through the Press/Release calls. Game code reads the Input facade below.

#include <functional>
#include <variant>
#include <vector>

#include <SDL2/SDL_events.h>
#include <glm/vec2.hpp>

#include "engine/core/Subsystem.h"
#include "engine/input/InputState.h"
#include "engine/input/Key.h"

namespace engine {

class Engine;

class InputSystem : public Subsystem {
 public:
  static constexpr SubsystemSlot kSlot = SubsystemSlot::Input;

  void BeginFrame() override;

  // ---- feeding, between frames
  // One SDL event of the windowed program (mouse, touch, keys, window).
  void FeedSdlEvent(const SDL_Event& event);
  // The pointer pressed or released by a bot or a test. Keyboard presses Space.
  void PressPointer(PointerSource source = PointerSource::Mouse, glm::vec2 position = {0.0f, 0.0f});
  void ReleasePointer(PointerSource source = PointerSource::Mouse, glm::vec2 position = {0.0f, 0.0f});
  void PressKey(Key key);
  void ReleaseKey(Key key);
  void SendWindowEvent(WindowEvent event, glm::ivec2 newSize = {0, 0});
  // Touch positions arrive normalised; this scales them (the window's size in pixels).
  void SetWindowSize(glm::ivec2 size) { _state.SetWindowSize(size); }

  // ---- recording and playback, one call per frame at the end of BeginFrame
  // `recorder` sees each frame's input as game code will read it.
  void SetRecorder(std::function<void(const TickInput&)> recorder) { _recorder = std::move(recorder); }
  // While set, `playback` replaces each frame's input (what was fed is applied first,
  // so window happenings still count, then overwritten); it returns false once it
  // has nothing more, and the frame then has nothing pressed.
  void SetPlayback(std::function<bool(TickInput&)> playback) { _playback = std::move(playback); }
  bool IsPlayingBack() const { return static_cast<bool>(_playback); }

  // ---- reading, during a frame
  const InputState& State() const { return _state; }
  // Settings of how presses are read (see InputState).
  InputState& Settings() { return _state; }

 private:
  struct PointerAction {
    bool down;
    glm::vec2 position;
    PointerSource source;
  };
  struct KeyAction {
    Key key;
    bool down;
  };
  struct WindowAction {
    WindowEvent event;
    glm::ivec2 size;
  };
  using Action = std::variant<SDL_Event, PointerAction, KeyAction, WindowAction>;

  InputState _state;
  std::vector<Action> _queue;     // arrival order
  std::vector<Action> _draining;  // the queue being handled in BeginFrame; empty otherwise
  std::function<void(const TickInput&)> _recorder;
  std::function<bool(TickInput&)> _playback;
};

// What game code reads. Without an input system (or an engine) nothing is pressed.
namespace Input {
InputSystem* System();
// The pointer: mouse button 0, the first touch, or Space.
bool PointerDown();
bool PointerHeld();
bool PointerUp();
// Mouse or first touch only: what may press a button on the screen (never Space).
bool ScreenPointerDown();
bool ScreenPointerHeld();
bool ScreenPointerUp();
// Whether the current (or last) press came from a mouse or a finger, not Space.
bool PressedByRealPointer();
glm::vec2 PointerPosition();
bool KeyDown(Key key);
bool KeyHeld(Key key);
bool KeyUp(Key key);
// With toggle to run on: lets the crowd's pointer go now (see InputState).
void ReleaseToggledPointer();
}  // namespace Input

}  // namespace engine
