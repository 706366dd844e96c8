/*
 * Sleeps until a deadline that normally advances by exactly one period, so small delays do not add
 * up.
 */
#include "engine/render/FramePacer.h"

#include <cassert>
#include <thread>

namespace engine {

FramePacer::FramePacer(double targetFps) { SetTargetFps(targetFps); }

void FramePacer::SetTargetFps(double targetFps) {
  assert(targetFps > 0.0 && "a frame rate is positive");
  _targetFps = targetFps;
  _period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / targetFps));
}

double FramePacer::Wait() {
  Clock::time_point now = Clock::now();
  if (!_started) {
    _started = true;
    _lastReturn = now;
    _deadline = now + _period;
    return 0.0;
  }
  if (now < _deadline) {
    std::this_thread::sleep_until(_deadline);
    now = Clock::now();
  }
  // Counted from the old deadline, lateness shortens the next wait: with a 16.7 ms period, waking
  // 3 ms late leaves 13.7 ms until the next slot.
  _deadline = now - _deadline > _period ? now + _period : _deadline + _period;
  const double elapsed = std::chrono::duration<double>(now - _lastReturn).count();
  _lastReturn = now;
  return elapsed;
}

}  // namespace engine
