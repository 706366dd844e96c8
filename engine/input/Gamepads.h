#pragma once
// The game controllers plugged in, through SDL's game controller layer: opened as they
// arrive (also those present at the start), closed as they leave, and their rumble.
// Their buttons reach the game through the input layer.
#include <cstdint>
#include <vector>

#include "engine/platform/Haptics.h"

union SDL_Event;
struct _SDL_GameController;

namespace engine {

class Gamepads {
 public:
  // Starts SDL's controller subsystem; the controllers present come as added events.
  Gamepads();
  ~Gamepads();
  Gamepads(const Gamepads&) = delete;
  Gamepads& operator=(const Gamepads&) = delete;

  // Opens and closes controllers on SDL's added and removed events; ignores the rest.
  void Handle(const SDL_Event& event);
  bool AnyConnected() const { return !_open.empty(); }
  int Count() const { return static_cast<int>(_open.size()); }
  // Rumbles every connected controller: `strength` 0..1 for `milliseconds`.
  void Rumble(float strength, std::uint32_t milliseconds);
  // One of the game's haptic pulses as felt on a controller: a heavy impact strong and
  // long (0.8 for 150 ms), a selection a light tick (0.3 for 40 ms).
  void Rumble(const HapticPulse& pulse);

 private:
  std::vector<_SDL_GameController*> _open;
  bool _started = false;
};

}  // namespace engine
