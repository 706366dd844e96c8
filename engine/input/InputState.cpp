/*
 * Turns SDL events and injected actions into per-frame edges and held levels for the pointer,
 * keys, controller buttons and window. HandleSdlEvent translates events into the Inject calls. A
 * controller's run input becomes the run key in InjectKey, and mouse, touch and run key meet in
 * SetSourceHeld, which derives the two pointer aggregates. Applying events only adds edges, so
 * BeginFrame has to come before a frame's events. Starting a pause releases what is held, while
 * Restore overwrites the aggregates without touching the per-source flags.
 */
#include "engine/input/InputState.h"

#include <SDL2/SDL.h>

#include <algorithm>

namespace engine {

namespace {

// The right trigger's travel (0..32767) where it counts as pressed, and as let go.
constexpr int TriggerPressed = 16000;
constexpr int TriggerLetGo = 8000;

// Edges are set here but not cleared, so a press and a release in one frame leave down and up both
// true with held false.
void Press(PressState& state, bool wasHeld, bool isHeld) {
  if (!wasHeld && isHeld) state.down = true;
  if (wasHeld && !isHeld) state.up = true;
  state.held = isHeld;
}

}  // namespace

void InputState::BeginFrame() {
  _pointer.down = _pointer.up = false;
  _screen.down = _screen.up = false;
  _keysDown.reset();
  _keysUp.reset();
  _padDown.reset();
  _pauseStarted = _pauseEnded = false;
  _resized = false;
}

void InputState::PollSdlEvents() {
  if (SDL_WasInit(SDL_INIT_EVENTS) == 0) return;
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) HandleSdlEvent(event);
}

void InputState::HandleSdlEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      // SDL mirrors touches as mouse clicks; the touch events already count them.
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) return;
      InjectPointer(event.type == SDL_MOUSEBUTTONDOWN,
                    {static_cast<float>(event.button.x), static_cast<float>(event.button.y)}, PointerSource::Mouse);
      return;
    case SDL_MOUSEMOTION:
      if (event.motion.which == SDL_TOUCH_MOUSEID) return;
      InjectPointerMove({static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)});
      return;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
      if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) return;
      // SDL gives finger positions as fractions of the window: at 540x960 a touch at (0.5, 0.25)
      // becomes (270, 240).
      const glm::vec2 position{event.tfinger.x * static_cast<float>(_windowSize.x),
                               event.tfinger.y * static_cast<float>(_windowSize.y)};
      const auto finger = static_cast<std::int64_t>(event.tfinger.fingerId);
      if (event.type == SDL_FINGERDOWN) {
        // Only the first finger steers; others are ignored until it lifts.
        if (_trackedFinger >= 0) return;
        // SetSourceHeld puts this back to -1 when the touch is released. A second finger still
        // down at that point does not take over, since its later motion and lift match no tracked
        // id.
        _trackedFinger = finger;
        InjectPointer(true, position, PointerSource::Touch);
      } else if (finger == _trackedFinger) {
        if (event.type == SDL_FINGERUP) {
          InjectPointer(false, position, PointerSource::Touch);
        } else {
          InjectPointerMove(position);
        }
      }
      return;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // Auto-repeat is not a new press.
      if (event.key.repeat != 0) return;
      InjectKey(KeyFromSdlKeycode(event.key.keysym.sym), event.type == SDL_KEYDOWN);
      return;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      // A controller plays like the keyboard: the run button runs as the run key does,
      // Start is Esc (the settings panel), the D-pad the arrow keys.
      const bool down = event.type == SDL_CONTROLLERBUTTONDOWN;
      const GamepadButton button = GamepadButtonFromSdl(event.cbutton.button);
      SetGamepadButton(button, down);
      switch (button) {
        case GamepadButton::South: InjectKey(Key::PadSouth, down); return;  // presses the focused button
        case GamepadButton::Start: InjectKey(Key::Escape, down); return;
        case GamepadButton::DpadUp: InjectKey(Key::Up, down); return;
        case GamepadButton::DpadDown: InjectKey(Key::Down, down); return;
        case GamepadButton::DpadLeft: InjectKey(Key::Left, down); return;
        case GamepadButton::DpadRight: InjectKey(Key::Right, down); return;
        default: return;
      }
    }
    case SDL_CONTROLLERAXISMOTION: {
      GamepadButton trigger = GamepadButton::None;
      if (event.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT) trigger = GamepadButton::LeftTrigger;
      if (event.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) trigger = GamepadButton::RightTrigger;
      if (trigger == GamepadButton::None) return;
      // Pressed past the middle, let go near the rest: a trigger held about halfway
      // does not flicker between the two.
      const bool held = _padHeld.test(static_cast<std::size_t>(trigger));
      // With the trigger at 12000, one already held stays held (above 8000) and one not held stays
      // released (not above 16000).
      SetGamepadButton(trigger, event.caxis.value > (held ? TriggerLetGo : TriggerPressed));
      return;
    }
    case SDL_QUIT: InjectWindowEvent(WindowEvent::CloseRequested); return;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST: InjectWindowEvent(WindowEvent::FocusLost); return;
        case SDL_WINDOWEVENT_FOCUS_GAINED: InjectWindowEvent(WindowEvent::FocusGained); return;
        case SDL_WINDOWEVENT_MINIMIZED: InjectWindowEvent(WindowEvent::Minimized); return;
        case SDL_WINDOWEVENT_RESTORED: InjectWindowEvent(WindowEvent::Restored); return;
        case SDL_WINDOWEVENT_CLOSE: InjectWindowEvent(WindowEvent::CloseRequested); return;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          InjectWindowEvent(WindowEvent::Resized, {event.window.data1, event.window.data2});
          return;
        default: return;
      }
    default: return;
  }
}

void InputState::InjectPointer(bool down, glm::vec2 position, PointerSource source) {
  if (source == PointerSource::Keyboard) {
    // The keyboard holds the pointer only through the run key, so KeyHeld stays true to it.
    InjectKey(_runKey, down);
    return;
  }
  _pointerPosition = position;
  if (source == PointerSource::None) return;
  SetSourceHeld(source, down);
}

void InputState::InjectPointerMove(glm::vec2 position) { _pointerPosition = position; }

// Passes on only changes of the combined state. With the run button held, pulling and releasing
// the trigger injects nothing; the run key goes up once both are let go.
void InputState::SetGamepadRun(bool runButton, bool trigger) {
  const bool was = _padRunButton || _padTrigger;
  _padRunButton = runButton;
  _padTrigger = trigger;
  const bool now = _padRunButton || _padTrigger;
  if (now != was) InjectKey(_runKey, now);
}

void InputState::SetGamepadButton(GamepadButton button, bool held) {
  if (button == GamepadButton::None) return;
  const auto index = static_cast<std::size_t>(button);
  // Tested against the old level, so it has to come before the level is written. Repeated reports
  // of a held trigger, as its motion sends, give no second edge.
  if (held && !_padHeld.test(index)) _padDown.set(index);
  _padHeld.set(index, held);
  // The right trigger runs whatever the run button is (it may be the trigger itself).
  if (button == _runButton || button == GamepadButton::RightTrigger)
    SetGamepadRun(_padHeld.test(static_cast<std::size_t>(_runButton)),
                  _padHeld.test(static_cast<std::size_t>(GamepadButton::RightTrigger)));
}

void InputState::InjectKey(Key key, bool down) {
  if (key == Key::Unknown) return;
  const std::size_t index = Index(key);
  const bool wasHeld = _keysHeld.test(index);
  if (down && !wasHeld) _keysDown.set(index);
  if (!down && wasHeld) _keysUp.set(index);
  _keysHeld.set(index, down);
  if (key == _runKey) SetSourceHeld(PointerSource::Keyboard, down);
}

void InputState::InjectWindowEvent(WindowEvent event, glm::ivec2 newSize) {
  switch (event) {
    // The four focus and minimise cases replace one pause flag and pass the other back unchanged,
    // so regaining focus does not unpause a window that is still minimised.
    case WindowEvent::FocusLost: SetPaused(false, _minimized); break;
    case WindowEvent::FocusGained: SetPaused(true, _minimized); break;
    case WindowEvent::Minimized: SetPaused(_focused, true); break;
    case WindowEvent::Restored: SetPaused(_focused, false); break;
    case WindowEvent::CloseRequested: _quitRequested = true; break;
    case WindowEvent::Resized:
      // A zero size would collapse touch positions to the origin, so the last usable size is kept
      // and no resize is reported.
      if (newSize.x > 0 && newSize.y > 0) {
        _windowSize = newSize;
        _resized = true;
      }
      break;
  }
}

void InputState::SetWindowSize(glm::ivec2 size) {
  if (size.x > 0 && size.y > 0) _windowSize = size;
}

PressState InputState::Pointer() const { return _pointer; }

PressState InputState::ScreenPointer() const { return _screen; }

bool InputState::IsHeldBy(PointerSource source) const {
  switch (source) {
    case PointerSource::Mouse: return _mouseHeld;
    case PointerSource::Touch: return _touchHeld;
    case PointerSource::Keyboard: return _spaceHeld;
    case PointerSource::None: return false;
  }
  return false;
}

// Compares the combined level before and after one source changes, so overlapping sources make one
// hold. Mouse down, run key down, mouse up: the crowd's pointer sees one down and no up, the
// screen pointer goes up with the mouse, and the press stays credited to Mouse.
void InputState::SetSourceHeld(PointerSource source, bool held) {
  const bool wasAny = _mouseHeld || _touchHeld || _spaceHeld;
  const bool wasScreen = _mouseHeld || _touchHeld;
  switch (source) {
    case PointerSource::Mouse: _mouseHeld = held; break;
    case PointerSource::Touch:
      _touchHeld = held;
      // Also reached from ReleaseEverything and injected releases, so a finger whose lift is never
      // delivered does not block the next touch.
      if (!held) _trackedFinger = -1;
      break;
    case PointerSource::Keyboard: _spaceHeld = held; break;
    case PointerSource::None: return;
  }
  const bool isAny = _mouseHeld || _touchHeld || _spaceHeld;
  const bool isScreen = _mouseHeld || _touchHeld;
  if (!wasAny && isAny) _pressedBy = source;
  if (_toggleToRun) {
    // Only a new press counts; letting go changes nothing.
    if (!wasAny && isAny) {
      // Press, release, press gives down on the first press, nothing on the release and up on the
      // second. A press while another source is held is not new and does not flip it.
      _toggleHeld = !_toggleHeld;
      (_toggleHeld ? _pointer.down : _pointer.up) = true;
      _pointer.held = _toggleHeld;
    }
  } else {
    Press(_pointer, wasAny, isAny);
  }
  Press(_screen, wasScreen, isScreen);
}

Key InputState::FirstKeyDown() const {
  for (std::size_t i = 1; i < KeyCount; ++i)
    if (_keysDown.test(i)) return static_cast<Key>(i);
  return Key::Unknown;
}

bool InputState::CanBeRunKey(Key key) {
  if (key == Key::Unknown || key == Key::Count || key == Key::Escape || key == Key::R || key == Key::PadSouth)
    return false;
  return key < Key::F1 || key > Key::F12;
}

GamepadButton InputState::FirstGamepadButtonDown() const {
  for (std::size_t i = 1; i < GamepadButtonCount; ++i)
    if (_padDown.test(i)) return static_cast<GamepadButton>(i);
  return GamepadButton::None;
}

bool InputState::CanBeRunButton(GamepadButton button) {
  switch (button) {
    case GamepadButton::None:
    case GamepadButton::Count:
    case GamepadButton::Start:
    case GamepadButton::Guide:
    case GamepadButton::DpadUp:
    case GamepadButton::DpadDown:
    case GamepadButton::DpadLeft:
    case GamepadButton::DpadRight: return false;
    default: return true;
  }
}

bool InputState::SetRunButton(GamepadButton button) {
  if (!CanBeRunButton(button)) return false;
  if (button == _runButton) return true;
  _runButton = button;
  // Drops only the run button's share: with the right trigger still pulled, the run key stays
  // held.
  SetGamepadRun(false, _padTrigger);
  return true;
}

bool InputState::SetRunKey(Key key) {
  if (!CanBeRunKey(key)) return false;
  if (key == _runKey) return true;
  // The old key's own release will no longer match _runKey, so without this _spaceHeld would stay
  // set and keep the pointer down. The key sets are left alone: the old key still reads as held
  // until it is let go.
  if (_spaceHeld) SetSourceHeld(PointerSource::Keyboard, false);
  _runKey = key;
  return true;
}

void InputState::SetToggleToRun(bool on) {
  if (on == _toggleToRun) return;
  const bool wasHeld = _pointer.held;
  _toggleToRun = on;
  _toggleHeld = false;
  // Turning the toggle on lets a held pointer go and waits for a new press. Turning it off takes
  // the level from the sources, so a run toggled on with nothing held ends with an up edge.
  const bool isHeld = on ? false : (_mouseHeld || _touchHeld || _spaceHeld);
  Press(_pointer, wasHeld, isHeld);
}

void InputState::ReleaseToggledPointer() {
  if (!_toggleToRun || !_toggleHeld) return;
  _toggleHeld = false;
  _pointer.held = false;
  _pointer.up = true;
}

TickInput InputState::Capture() const {
  // The order must follow TickInput's fields; swapping the two pointers or two of the key sets
  // would still compile.
  return TickInput{_pointer, _screen, _pressedBy, _pointerPosition, _keysDown, _keysHeld, _keysUp};
}

void InputState::Restore(const TickInput& tick) {
  _pointer = tick.pointer;
  _screen = tick.screen;
  _pressedBy = tick.pressedBy;
  _pointerPosition = tick.position;
  _keysDown = tick.keysDown;
  _keysHeld = tick.keysHeld;
  _keysUp = tick.keysUp;
  // What the sources hold is not recorded; the aggregate stands for them, so the
  // next live press (if any) starts from the played-back level.
  _toggleHeld = _toggleToRun && tick.pointer.held;
}

void InputState::ReleaseEverything() {
  _padRunButton = _padTrigger = false;
  _padHeld.reset();
  // A release that happens while the window is in the background never reaches us;
  // without this the crowd would keep running after the player came back.
  SetSourceHeld(PointerSource::Mouse, false);
  SetSourceHeld(PointerSource::Touch, false);
  SetSourceHeld(PointerSource::Keyboard, false);
  // With the toggle on, the releases above do not touch the crowd's pointer, so it is let go here.
  ReleaseToggledPointer();
  // Has to precede the reset, which forgets which keys were down. The OR keeps up edges already
  // seen this frame.
  _keysUp |= _keysHeld;
  _keysHeld.reset();
}

void InputState::SetPaused(bool focused, bool minimized) {
  const bool wasPaused = IsPaused();
  _focused = focused;
  _minimized = minimized;
  const bool isPaused = IsPaused();
  // Compares the combined pause state, so losing focus and then being minimised starts one pause,
  // which ends once the window is both restored and focused.
  if (!wasPaused && isPaused) {
    _pauseStarted = true;
    ReleaseEverything();
  }
  if (wasPaused && !isPaused) _pauseEnded = true;
}

}  // namespace engine
