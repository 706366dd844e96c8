#pragma once
// Keeps the frame loop from running faster than its target rate (60 fps: crowd
// movement is measured per frame). Frames are released on a fixed cadence; Xvfb and
// many drivers have no vsync, so the wait is a sleep to just before the deadline and
// a short spin for the rest. A frame that misses its slot by more than a whole period
// restarts the cadence instead of letting the next frames rush to catch up.

#include <chrono>

namespace engine {

class FramePacer {
 public:
  explicit FramePacer(double targetFps = 60.0);

  // Blocks until this frame's slot, then opens the next one. Returns the real time
  // since the previous call returned, in seconds (0 on the first call).
  double Wait();
  // Forgets the cadence, e.g. after a long load; the next Wait returns at once.
  void Reset() { _started = false; }

  double TargetFps() const { return _targetFps; }
  void SetTargetFps(double targetFps);

 private:
  using Clock = std::chrono::steady_clock;

  double _targetFps = 60.0;
  Clock::duration _period{};      // one frame at the target rate
  Clock::time_point _deadline{};  // earliest return of the next Wait
  Clock::time_point _lastReturn{};
  bool _started = false;
  // Sleeping wakes late on a loaded machine; the last stretch before a deadline is spun.
  static constexpr std::chrono::microseconds SpinMargin{1500};
};

}  // namespace engine
