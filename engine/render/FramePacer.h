#pragma once
// Keeps the drawing from running faster than its target rate (60 fps). Frames are
// released on a fixed cadence; Xvfb and many drivers have no vsync, so the wait is a
// sleep until the deadline. It never spins: a core spent waiting is a core taken from
// a software rasteriser, and waking a little late costs nothing, since the game's
// ticks follow real time whenever the frame is released. A frame that misses its
// slot by more than a whole period restarts the cadence instead of letting the next
// frames rush to catch up.

#include <chrono>

namespace engine {

class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;

  explicit FramePacer(double targetFps = 60.0);

  // Blocks until this frame's slot, then opens the next one. Returns the real time
  // since the previous call returned, in seconds (0 on the first call).
  double Wait();
  // Forgets the cadence, e.g. after a long load; the next Wait returns at once.
  void Reset() { _started = false; }

  // The earliest moment the next Wait returns; long past before the first Wait.
  Clock::time_point NextRelease() const { return _started ? _deadline : Clock::time_point{}; }

  double TargetFps() const { return _targetFps; }
  void SetTargetFps(double targetFps);

 private:
  double _targetFps = 60.0;
  Clock::duration _period{};      // one frame at the target rate
  Clock::time_point _deadline{};  // earliest return of the next Wait
  Clock::time_point _lastReturn{};
  bool _started = false;
};

}  // namespace engine
