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
// The keyboard and a controller reach it through the focus (FocusNavigator): a
// screen's main button is marked `focusFirst`; `focusRing` names the element the
// ring is drawn around (and navigated from) when that is not the button's own rect;
// a button reached otherwise (the settings gear, by Esc or Start) is not `focusable`.
//
//   {"type": "Button", "interactable": true, "pressedScale": 0.94}
//   {"type": "Button", "focusFirst": true, "focusRing": {"ref": "../Prompt:RectTransform"}}
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

namespace engine::ui {

class Image;
class RectTransform;

class Button final : public Component {
  ENGINE_COMPONENT(Button)
 public:
  void Reflect(FieldVisitor& v) override;

  // Listeners run in the order they were added; a destroyed receiver is skipped.
  Event<> onClick;
  // Left (-1) and Right (+1) while this button has the focus, for a control that
  // takes a value (a slider). With a listener the two keys step it instead of
  // moving the focus.
  Event<int> onStep;

  bool Interactable() const { return _interactable; }
  void SetInteractable(bool interactable) { _interactable = interactable; }
  // Would a press and release land here now (active, enabled, interactable)?
  bool CanClick() const;

  // The graphic the press and hover tints apply to: the authored one, else the
  // Image on this object.
  Image* TargetGraphic() const;

  bool Focusable() const { return _focusable; }
  void SetFocusable(bool focusable) { _focusable = focusable; }
  bool FocusFirst() const { return _focusFirst; }
  void SetFocusFirst(bool first) { _focusFirst = first; }
  // The element the focus ring goes around: the authored one, else this button's.
  RectTransform* FocusRing() const;
  void SetFocusRing(RectTransform* ring);

  // Drawing state, set by the UiSystem from the pointer and the focus.
  bool IsPressed() const { return _pressed; }          // the pointer is held down over it
  bool IsHovered() const { return _hovered; }          // mouse over it, not pressed
  bool IsHeldByFocus() const { return _heldByFocus; }  // Enter or the south button held on it
  float PressAmount() const { return _pressAmount; }   // 0 resting .. 1 fully pressed
  // The tint the target graphic is drawn with now, and the drawn size factor.
  glm::vec4 CurrentTint() const;
  float CurrentScale() const;

 private:
  friend class UiSystem;
  friend class FocusNavigator;
  void Animate(float unscaledDt);

  bool _interactable = true;
  Ref<Image> _targetGraphic;
  float _pressedScale = 0.94f;  // drawn size while pressed
  glm::vec4 _pressedTint{0.80f, 0.80f, 0.80f, 1.0f};
  glm::vec4 _hoverTint{1.08f, 1.08f, 1.08f, 1.0f};
  glm::vec4 _disabledTint{0.62f, 0.62f, 0.62f, 0.85f};
  float _pressSpeed = 14.0f;  // per second, toward the pressed look and back
  bool _focusable = true;
  bool _focusFirst = false;  // the main button of its screen
  Ref<RectTransform> _focusRing;

  bool _pressed = false;
  bool _heldByFocus = false;
  bool _hovered = false;
  float _pressAmount = 0.0f;
};

}  // namespace engine::ui
