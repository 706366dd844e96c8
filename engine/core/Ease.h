#pragma once
// Easing curves: map a tween's progress 0..1 to the eased progress.
#include <string_view>

namespace engine {

enum class Ease {
  Linear,
  InQuad,
  OutQuad,  // the default curve
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  OutBack,
  InElastic,
  OutElastic,
  Flash,
  OutFlash,
};

// `amplitude` is the overshoot for back curves and the amplitude for elastic ones;
// for flash curves it is the number of flashes (rounded, at least 1). `period` 0
// means the curve's own default (0.3 of the tween for elastic, no decay for flash).
float Evaluate(Ease ease, float t, float amplitude = 1.70158f, float period = 0.f);

// Content names ("OutElastic", "Linear"...); false if unknown.
bool EaseFromName(std::string_view name, Ease& out);

}  // namespace engine
