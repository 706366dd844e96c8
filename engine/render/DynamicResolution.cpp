/*
 * Averages drawing times over fixed windows and moves a step index: one slow window lowers the
 * resolution, while raising it takes several roomy windows in a row.
 */
#include "engine/render/DynamicResolution.h"

#include <cmath>

namespace engine {

void DynamicResolution::Add(double seconds) {
  _sum += seconds;
  if (++_frames < WindowFrames) return;
  const double mean = _sum / _frames;
  _sum = 0.0;
  _frames = 0;
  if (mean > DownShare * FrameSeconds) {
    _roomyWindows = 0;
    if (_step + 1 < Shares.size()) ++_step;
    return;
  }
  // The drawing grows with the pixels, at most in proportion.
  const bool roomy = _step > 0 && mean * Shares[_step - 1] / Shares[_step] < UpShare * FrameSeconds;
  // At step 1, a mean of 7 ms predicts 7 / 0.84 = 8.3 ms at full size, under the limit of about
  // 9.2 ms, so the window is roomy.
  _roomyWindows = roomy ? _roomyWindows + 1 : 0;
  if (_roomyWindows >= UpWindows) {
    _roomyWindows = 0;
    --_step;
  }
}

void DynamicResolution::Reset() { *this = {}; }

float DynamicResolution::Scale() const { return _step == 0 ? 1.0f : std::sqrt(Shares[_step]); }

}  // namespace engine
