#include "engine/core/Ease.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
constexpr float kPi = 3.14159265358979f;

float Elastic(float t, float amplitude, float period, bool out) {
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  float p = period > 0 ? period : 0.3f;
  float a = amplitude;
  float s;
  if (a < 1) {
    a = 1;
    s = p / 4;
  } else {
    s = p / (2 * kPi) * std::asin(1 / a);
  }
  if (out) return a * std::pow(2.f, -10 * t) * std::sin((t - s) * (2 * kPi) / p) + 1;
  float u = t - 1;
  return -(a * std::pow(2.f, 10 * u) * std::sin((u - s) * (2 * kPi) / p));
}

// A flash goes from start to end and back, `count` half-waves over the tween, the
// whole part of the amplitude: the default (1.70158) goes from start to end once, so
// a two-leg yoyo gives one pulse; 2 goes out and back, 3 out, back and out again.
// With an even count the value ends where it started. `period` > 0 makes later
// flashes weaker.
float FlashCurve(float t, float amplitude, float period, bool out) {
  int count = std::max(1, static_cast<int>(std::floor(amplitude)));
  if (t >= 1) return (count % 2 == 1) ? 1.f : 0.f;
  if (t <= 0) return 0;
  float x = t * count;
  int step = static_cast<int>(x);
  float local = x - step;
  float shaped = out ? 1 - (1 - local) * (1 - local) : local;  // fast rise for the out form
  float v = (step % 2 == 0) ? shaped : 1 - shaped;
  if (period > 0) v *= std::pow(1 - t, period);
  return v;
}
}  // namespace

float Evaluate(Ease ease, float t, float amplitude, float period) {
  t = std::clamp(t, 0.f, 1.f);
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return -t * (t - 2);
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: {
      float u = t - 1;
      return u * u * u + 1;
    }
    case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1 + 4 * (t - 1) * (t - 1) * (t - 1);
    case Ease::OutBack: {
      float s = amplitude;
      float u = t - 1;
      return u * u * ((s + 1) * u + s) + 1;
    }
    case Ease::InElastic: return Elastic(t, amplitude, period, false);
    case Ease::OutElastic: return Elastic(t, amplitude, period, true);
    case Ease::Flash: return FlashCurve(t, amplitude, period, false);
    case Ease::OutFlash: return FlashCurve(t, amplitude, period, true);
  }
  return t;
}

bool EaseFromName(std::string_view name, Ease& out) {
  static constexpr std::pair<std::string_view, Ease> kNames[] = {
      {"Linear", Ease::Linear},         {"InQuad", Ease::InQuad},   {"OutQuad", Ease::OutQuad},
      {"InOutQuad", Ease::InOutQuad},   {"InCubic", Ease::InCubic}, {"OutCubic", Ease::OutCubic},
      {"InOutCubic", Ease::InOutCubic}, {"OutBack", Ease::OutBack}, {"InElastic", Ease::InElastic},
      {"OutElastic", Ease::OutElastic}, {"Flash", Ease::Flash},     {"OutFlash", Ease::OutFlash},
  };
  for (auto& [n, e] : kNames)
    if (n == name) {
      out = e;
      return true;
    }
  return false;
}

}  // namespace engine
