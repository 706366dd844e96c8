#pragma once
// A control that runs its click listeners when the player presses and lets go on
// it: the pointer (mouse button or first touch, never Space) must go down and come
// up over this same button while it is enabled and interactable, with nothing drawn
// over it that catches the pointer. Its RectTransform is its hit area, together with
// the pointer-catching graphics below it in the hierarchy (its label, its icon).
//
// While pressed it sinks a little (drawn smaller, darker, its shadow closer); under
// a hovering mouse it brightens; when not interactable it is drawn greyed. These are
// drawing effects only: the layout and the hit area stay as they are, so the
// screens' own scale tweens are never fought.
//
// A disabled Button component does not react and does not take the pointer from a
// button further up the hierarchy; its graphics still cover what is behind them.
//
//   {"type": "Button", "interactable": true, "pressedScale": 0.94}
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

namespace engine::ui {

class Image;

class Button final : public Component {
  ENGINE_COMPONENT(Button)
 public:
  void Reflect(FieldVisitor& v) override;

  // Listeners run in the order they were added; a destroyed receiver is skipped.
  Event<> onClick;

  bool Interactable() const { return _interactable; }
  void SetInteractable(bool interactable) { _interactable = interactable; }
  // Would a press and release land here now (active, enabled, interactable)?
  bool CanClick() const;

  // The graphic the press and hover tints apply to: the authored one, else the
  // Image on this object.
  Image* TargetGraphic() const;

  // Drawing state, set by the UiSystem from the pointer.
  bool IsPressed() const { return _pressed; }         // held down over this button
  bool IsHovered() const { return _hovered; }         // mouse over it, not pressed
  float PressAmount() const { return _pressAmount; }  // 0 resting .. 1 fully pressed
  // The tint the target graphic is drawn with now, and the drawn size factor.
  glm::vec4 CurrentTint() const;
  float CurrentScale() const;

 private:
  friend class UiSystem;
  void Animate(float unscaledDt);

  bool _interactable = true;
  Ref<Image> _targetGraphic;
  float _pressedScale = 0.94f;  // drawn size while pressed
  glm::vec4 _pressedTint{0.80f, 0.80f, 0.80f, 1.0f};
  glm::vec4 _hoverTint{1.08f, 1.08f, 1.08f, 1.0f};
  glm::vec4 _disabledTint{0.62f, 0.62f, 0.62f, 0.85f};
  float _pressSpeed = 14.0f;  // per second, toward the pressed look and back

  bool _pressed = false;
  bool _hovered = false;
  float _pressAmount = 0.0f;
};

}  // namespace engine::ui
