#pragma once
// The game controllers plugged in, through SDL's game controller layer: opened as they
// arrive (also those present at the start), closed as they leave, and the rumble of
// whichever was used last. Their buttons reach the game through the input layer.
#include <cstdint>
#include <vector>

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

 private:
  std::vector<_SDL_GameController*> _open;
  bool _started = false;
};

}  // namespace engine
