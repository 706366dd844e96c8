/*
 * Starts one endless yoyo scale tween, unless the player has reduced motion on.
 */
#include "game/ui/UIPulse.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/Transform.h"
#include "engine/core/Tween.h"
#include "game/services/PlayerOptions.h"

namespace UI {

void UIPulse::Reflect(engine::FieldVisitor& v) {
  v("scale", _scale)("halfPeriod", _halfPeriod);
  if (_halfPeriod <= 0.f) v.Fail("halfPeriod", "expected a positive number of seconds");
}

void UIPulse::Start() {
  if (PlayerOptions::ReduceMotion()) return;  // the prompt stands still
  engine::Transform& t = transform();
  // The target multiplies the scale found at start: at factor 1.08, an authored 0.5 breathes
  // between 0.5 and 0.54.
  engine::Tweens::Scale(t, t.LocalScale() * _scale, _halfPeriod)
      ->SetEase(engine::Ease::InOutQuad)
      .SetLoops(-1, engine::LoopType::Yoyo)
      .SetUpdate(true);
}

}  // namespace UI
