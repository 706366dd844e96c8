/*
 * Queues what happens between frames and applies it in one pass at BeginFrame, so game code sees
 * one settled input state per frame. The feeding calls only append actions; BeginFrame clears the
 * old edges, replays the queue into InputState, lets a playback overwrite the result and hands the
 * outcome to the recorder. The Input functions read that state through the current engine and
 * report nothing pressed when there is none.
 */
#include "engine/input/InputSystem.h"

#include <memory>

#include "engine/core/Engine.h"

namespace engine {

void InputSystem::BeginFrame() {
  _state.BeginFrame();
  // Taken out first: a handler may queue more, which then belongs to the next frame.
  // The two lists trade places and keep their room, so a frame with input takes
  // nothing from the heap.
  _draining.swap(_queue);
  for (const Action& action : _draining) {
    if (auto* e = std::get_if<SDL_Event>(&action)) {
      _state.HandleSdlEvent(*e);
    } else if (auto* p = std::get_if<PointerAction>(&action)) {
      _state.InjectPointer(p->down, p->position, p->source);
    } else if (auto* k = std::get_if<KeyAction>(&action)) {
      _state.InjectKey(k->key, k->down);
    } else if (auto* w = std::get_if<WindowAction>(&action)) {
      _state.InjectWindowEvent(w->event, w->size);
    }
  }
  _draining.clear();
  if (_playback) {
    TickInput tick;
    if (!_playback(tick)) {
      // An exhausted playback gives released keys and pointers but keeps the current position, so
      // the pointer does not jump to the origin.
      tick = TickInput{};
      tick.position = _state.PointerPosition();
    }
    _state.Restore(tick);
  }
  // Runs after Restore, so during a playback the recorder gets the played-back input, not what was
  // fed.
  if (_recorder) _recorder(_state.Capture());
}

void InputSystem::FeedSdlEvent(const SDL_Event& event) { _queue.emplace_back(event); }

void InputSystem::PressPointer(PointerSource source, glm::vec2 position) {
  _queue.emplace_back(PointerAction{true, position, source});
}

void InputSystem::ReleasePointer(PointerSource source, glm::vec2 position) {
  _queue.emplace_back(PointerAction{false, position, source});
}

void InputSystem::PressKey(Key key) { _queue.emplace_back(KeyAction{key, true}); }

void InputSystem::ReleaseKey(Key key) { _queue.emplace_back(KeyAction{key, false}); }

void InputSystem::SendWindowEvent(WindowEvent event, glm::ivec2 newSize) {
  _queue.emplace_back(WindowAction{event, newSize});
}

namespace Input {

InputSystem* System() { return Engine::HasCurrent() ? Engine::Current().Get<InputSystem>() : nullptr; }

namespace {
const InputState* State() {
  InputSystem* system = System();
  return system ? &system->State() : nullptr;
}
}  // namespace

bool PointerDown() { return State() && State()->Pointer().down; }
bool PointerHeld() { return State() && State()->Pointer().held; }
bool PointerUp() { return State() && State()->Pointer().up; }
bool ScreenPointerDown() { return State() && State()->ScreenPointer().down; }
bool ScreenPointerHeld() { return State() && State()->ScreenPointer().held; }
bool ScreenPointerUp() { return State() && State()->ScreenPointer().up; }
// The source outlasts the release, so this can be true with nothing held; before the first press
// it is None and this returns false.
bool PressedByRealPointer() {
  if (!State()) return false;
  PointerSource by = State()->PressedBy();
  return by == PointerSource::Mouse || by == PointerSource::Touch;
}
glm::vec2 PointerPosition() { return State() ? State()->PointerPosition() : glm::vec2(0.0f); }
bool KeyDown(Key key) { return State() && State()->KeyDown(key); }
bool KeyHeld(Key key) { return State() && State()->KeyHeld(key); }
bool KeyUp(Key key) { return State() && State()->KeyUp(key); }
void ReleaseToggledPointer() {
  // Goes straight to the state instead of through the queue, so the up edge can be read within the
  // same frame.
  if (InputSystem* system = System()) system->Settings().ReleaseToggledPointer();
}

}  // namespace Input

}  // namespace engine
