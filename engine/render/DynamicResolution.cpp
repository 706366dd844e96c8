#include "engine/render/DynamicResolution.h"

#include <algorithm>
#include <cmath>

namespace engine {

void DynamicResolution::Add(double seconds, double budgetSeconds) {
  if (seconds <= 0.0) return;
  _window[static_cast<std::size_t>(_frames)] = seconds;
  _windowSeconds += seconds;
  if (++_frames < WindowFrames) return;
  // The median, so that a stall (a level loading, a hitch of the machine) moves nothing.
  std::nth_element(_window.begin(), _window.begin() + WindowFrames / 2, _window.end());
  const double median = _window[WindowFrames / 2];
  const double windowSeconds = _windowSeconds;
  _frames = 0;
  _windowSeconds = 0.0;
  Judge(median, windowSeconds, budgetSeconds);
}

void DynamicResolution::Judge(double median, double windowSeconds, double budgetSeconds) {
  if (_holdLeftSeconds > 0.0) {
    _holdLeftSeconds -= windowSeconds;
    if (_holdLeftSeconds <= 0.0 || median > HeavierShare * _holdMedian) {
      _holdLeftSeconds = 0.0;
      _lowest = Shares.size() - 1;
    }
  }
  if (JudgeStepDown(median)) return;
  const bool misses = median > MissShare * budgetSeconds;
  if (_tryWindowsLeft > 0) {
    if (misses && GainShare * median > _tryMedian) {
      // The larger picture is clearly slower: back, and wait longer before the next try.
      _tryWindowsLeft = 0;
      _step = _tryFrom;
      _tryAfter = std::min(2.0 * _tryAfter, LongestTrySeconds);
      _steadySeconds = 0.0;
      return;
    }
    if (--_tryWindowsLeft == 0) _tryAfter = std::max(0.5 * _tryAfter, FirstTrySeconds);  // it held
    if (misses) {
      _steadySeconds = 0.0;
      return;
    }
  }
  bool backToLastStep = false;
  if (misses) {
    const std::size_t step = _step;
    StepDown(median, budgetSeconds);
    if (_step != step) {
      _steadySeconds = 0.0;
      return;
    }
    // At the smallest share allowed, and missing: a larger picture that is no slower is
    // tried, for a smaller one that gains too little is not kept; the share the last
    // step down came from, since the shares between may be slower than both (on
    // llvmpipe 0.6 to 0.84 of the pixels are slower than half and than full size).
    backToLastStep = _downFrom < _step;
  }
  if (_step == 0) return;
  _steadySeconds += windowSeconds;
  if (_steadySeconds < _tryAfter) return;
  _steadySeconds = 0.0;
  _tryMedian = median;
  _tryFrom = _step;
  _step = backToLastStep ? _downFrom : _step - 1;
  _tryWindowsLeft = TryWindows;
}

bool DynamicResolution::JudgeStepDown(double median) {
  if (_judgeWindowsLeft == 0) return false;
  if (median > GainShare * _downMedian) {
    // Not clearly faster: back to the share it came from, and no lower for a while.
    _judgeWindowsLeft = 0;
    _step = _downFrom;
    _lowest = _downFrom;
    _holdMedian = _downMedian;
    _holdLeftSeconds = _holdFor;
    _holdFor = std::min(2.0 * _holdFor, LongestHoldSeconds);
    _steadySeconds = 0.0;
    return true;
  }
  if (--_judgeWindowsLeft == 0) _holdFor = std::max(0.5 * _holdFor, FirstHoldSeconds);  // it gained
  return false;  // a window that gained counts as any other: it may miss and step further
}

void DynamicResolution::StepDown(double median, double budgetSeconds) {
  if (_step >= _lowest) return;  // held, or at half the pixels already
  // As far down as the frame would need if its time went with the pixels (it goes
  // with them at most in proportion), at least one step: a frame far over the budget
  // reaches the smaller picture it needs in one window instead of one step a window.
  const double needed = Shares[_step] * budgetSeconds / median;
  std::size_t step = _step + 1;
  while (step < _lowest && Shares[step] > needed) ++step;
  _downFrom = _step;
  _downMedian = median;
  _judgeWindowsLeft = JudgeWindows;
  _step = step;
}

void DynamicResolution::Reset() { *this = {}; }

float DynamicResolution::Scale() const { return _step == 0 ? 1.0f : std::sqrt(Shares[_step]); }

}  // namespace engine
