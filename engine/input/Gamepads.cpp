/*
 * Keeps a list of open SDL controllers in step with SDL's added and removed events, and sends
 * rumble to the whole list. The constructor starts the controller subsystem, Handle maintains the
 * list from then on, and the destructor closes what is left. A haptic pulse is turned into a
 * strength and a duration first.
 */
#include "engine/input/Gamepads.h"

#include <algorithm>

#include <SDL2/SDL.h>
#include <spdlog/spdlog.h>

namespace engine {

Gamepads::Gamepads() {
  _started = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  if (!_started) spdlog::info("input: no game controller support: {}", SDL_GetError());
}

Gamepads::~Gamepads() {
  for (SDL_GameController* pad : _open) SDL_GameControllerClose(pad);
  // Comes after the closes, which need the subsystem running, and is skipped when the start
  // failed.
  if (_started) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void Gamepads::Handle(const SDL_Event& event) {
  if (event.type == SDL_CONTROLLERDEVICEADDED) {
    // `which` is a device index here; the same controller may be announced twice.
    SDL_GameController* pad = SDL_GameControllerOpen(event.cdevice.which);
    if (!pad) return;
    // SDL returns the same pointer for a controller that is already open, so this search keeps a
    // pad from being listed twice.
    if (std::find(_open.begin(), _open.end(), pad) != _open.end()) {
      SDL_GameControllerClose(pad);  // the extra reference of the repeated open
      return;
    }
    _open.push_back(pad);
    spdlog::info("input: controller '{}' connected", SDL_GameControllerName(pad) ? SDL_GameControllerName(pad) : "?");
  } else if (event.type == SDL_CONTROLLERDEVICEREMOVED) {
    // `which` is the joystick instance id here.
    auto it = std::find_if(_open.begin(), _open.end(), [&](SDL_GameController* pad) {
      return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) == event.cdevice.which;
    });
    if (it == _open.end()) return;
    spdlog::info("input: controller '{}' removed", SDL_GameControllerName(*it) ? SDL_GameControllerName(*it) : "?");
    SDL_GameControllerClose(*it);
    _open.erase(it);
  }
}

void Gamepads::Rumble(float strength, std::uint32_t milliseconds) {
  // Clamped before the cast so the level fits 16 bits; 0.5 gives 32767, sent to both motors.
  const auto level = static_cast<Uint16>(std::clamp(strength, 0.f, 1.f) * 0xFFFF);
  for (SDL_GameController* pad : _open) SDL_GameControllerRumble(pad, level, level, milliseconds);
}

void Gamepads::Rumble(const HapticPulse& pulse) {
  if (pulse.kind == HapticKind::HeavyImpact)
    Rumble(0.8f, 150);
  else
    Rumble(0.3f, 40);
}

}  // namespace engine
