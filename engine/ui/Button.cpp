/*
 * Works out how a button looks and whether it takes a click. Animate moves one press amount
 * between 0 and 1, and CurrentTint and CurrentScale both blend by it, so colour and size change
 * together. The layout is not touched.
 */
#include "engine/ui/Button.h"

#include <algorithm>

#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

void Button::Reflect(FieldVisitor& v) {
  v("interactable", _interactable)("targetGraphic", _targetGraphic)("pressedScale", _pressedScale)(
      "pressedTint", _pressedTint)("hoverTint", _hoverTint)("disabledTint", _disabledTint)("focusable", _focusable)(
      "focusFirst", _focusFirst)("focusRing", _focusRing);
}

RectTransform* Button::FocusRing() const {
  if (RectTransform* authored = _focusRing.Get()) return authored;
  return gameObject().GetComponent<RectTransform>();
}

void Button::SetFocusRing(RectTransform* ring) { _focusRing.Reset(ring); }

bool Button::CanClick() const { return _interactable && IsActiveAndEnabled(); }

Image* Button::TargetGraphic() const {
  if (Image* authored = _targetGraphic.Get()) return authored;
  return gameObject().GetComponent<Image>();
}

glm::vec4 Button::CurrentTint() const {
  // Greyed wins over hover and press, even while the press amount is still easing back to 0.
  if (!_interactable) return _disabledTint;
  const glm::vec4 resting = _hovered ? _hoverTint : glm::vec4(1.0f);
  return glm::mix(resting, _pressedTint, _pressAmount);
}

float Button::CurrentScale() const { return glm::mix(1.0f, _pressedScale, _pressAmount); }

void Button::Animate(float unscaledDt) {
  // Real time, so the buttons of a paused game still answer the finger.
  const float target = ((_pressed || _heldByFocus) && CanClick()) ? 1.0f : 0.0f;
  // At 14 per second a 0.02 s frame moves the amount by 0.28, and the clamp to the target below
  // stops any overshoot. A negative time counts as zero.
  const float step = _pressSpeed * std::max(unscaledDt, 0.0f);
  _pressAmount = target > _pressAmount ? std::min(target, _pressAmount + step) : std::max(target, _pressAmount - step);
}

}  // namespace engine::ui
