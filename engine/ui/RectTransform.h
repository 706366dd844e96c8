#pragma once
// The rectangle of an interface element, placed inside its parent's rectangle.
//
// Canvas units, y down: anchor (0, 0) is the parent's top-left corner, (1, 1) its
// bottom-right. The anchors mark a point or an area of the parent; the element's
// size is the anchors' span plus `size` (so with both anchors on one point `size`
// is the element's size, and with anchors (0, 0)..(1, 1) and size (0, 0) it fills
// its parent). The pivot (0..1 inside the element) sits at the anchor reference
// point plus `anchoredPosition`; scaling and turning happen about it. Scale and
// turn come from the object's Transform (local scale x, y and the turn about z,
// counter-clockwise on screen for positive angles), so the engine's transform tweens
// animate interface elements as they do anything else.
//
// Authored as
//   {"type": "RectTransform", "anchor": [0.5, 1], "pivot": [0.5, 1],
//    "anchoredPosition": [0, -80], "size": [600, 180]}
// with "anchorMin"/"anchorMax" for an area and "stretch": true to fill the parent.
#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine::ui {

class RectTransform final : public Component {
  ENGINE_COMPONENT(RectTransform)
 public:
  void Reflect(FieldVisitor& v) override;

  const glm::vec2& AnchorMin() const { return _anchorMin; }
  const glm::vec2& AnchorMax() const { return _anchorMax; }
  const glm::vec2& Pivot() const { return _pivot; }
  const glm::vec2& AnchoredPosition() const { return _anchoredPosition; }
  const glm::vec2& SizeDelta() const { return _sizeDelta; }
  void SetAnchorMin(glm::vec2 anchor) { _anchorMin = anchor; }
  void SetAnchorMax(glm::vec2 anchor) { _anchorMax = anchor; }
  void SetAnchor(glm::vec2 anchor) { _anchorMin = _anchorMax = anchor; }
  void SetPivot(glm::vec2 pivot) { _pivot = pivot; }
  void SetAnchoredPosition(glm::vec2 position) { _anchoredPosition = position; }
  void SetSizeDelta(glm::vec2 size) { _sizeDelta = size; }
  // Anchors on the parent's corners and no size of its own: fills the parent.
  void Stretch();

  // Results of the last layout (every frame's input and drawing steps, or
  // UiSystem::Layout). False until the element has been laid out on a canvas, and
  // after it left every canvas or stopped being visible.
  bool IsLaidOut() const { return _laidOut; }
  glm::vec2 Size() const { return _size; }  // canvas units
  // Canvas units of this element (origin on its pivot) to window pixels.
  const glm::mat3& LocalToScreen() const { return _localToScreen; }
  glm::vec2 RectMin() const { return -_pivot * _size; }  // local corner, canvas units
  glm::vec2 ScreenCenter() const;
  // Window pixels; false when the element has no area on screen (scaled to 0).
  bool ContainsScreenPoint(glm::vec2 point) const;
  // Axis-aligned bounds of the element's corners on screen: min x, min y, max x, max y.
  glm::vec4 ScreenBounds() const;

 private:
  friend class UiSystem;

  glm::vec2 _anchorMin{0.5f, 0.5f};
  glm::vec2 _anchorMax{0.5f, 0.5f};
  glm::vec2 _pivot{0.5f, 0.5f};
  glm::vec2 _anchoredPosition{0.0f};
  glm::vec2 _sizeDelta{100.0f, 100.0f};

  glm::vec2 _size{0.0f};
  glm::mat3 _localToScreen{1.0f};
  bool _laidOut = false;
};

// The 2D affine matrix of a rect inside its parent: pivot position, turn, scale.
glm::mat3 RectLocalMatrix(glm::vec2 pivotPosition, float turnRadians, glm::vec2 scale);
// The same with the turn (TurnOf) and the scale (x, y) of the object's Transform.
glm::mat3 RectLocalMatrix(glm::vec2 pivotPosition, const Transform& transform);
// The turn of a Transform about z, radians, counter-clockwise on screen.
float TurnOf(const Transform& transform);

}  // namespace engine::ui
