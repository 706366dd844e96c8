/*
 * Reads a rectangle's authored placement, answers point and bounds queries, and builds the matrix
 * that places a rect inside its parent. UiSystem's layout pass writes _size, _localToScreen and
 * _laidOut; the queries only read them, so their answers are as old as that pass. The pass gets
 * its local matrix from the Transform overload of RectLocalMatrix and multiplies the parent's
 * matrix by it.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

#include "engine/core/FieldVisitor.h"
#include "engine/core/Transform.h"

namespace engine::ui {

void RectTransform::Reflect(FieldVisitor& v) {
  // "anchor" and "stretch" are shorthands, read first so that explicit anchors win.
  glm::vec2 anchor{NAN, NAN};
  bool stretch = false;
  v("anchor", anchor)("stretch", stretch);
  if (stretch) Stretch();
  // NaN in x means no anchor was given. With "stretch" as well, the anchors collapse to this point
  // but the size stays zero unless "size" is read below.
  if (!std::isnan(anchor.x)) SetAnchor(anchor);
  v("anchorMin", _anchorMin)("anchorMax", _anchorMax)("pivot", _pivot)("anchoredPosition", _anchoredPosition)(
      "size", _sizeDelta);
}

void RectTransform::Stretch() {
  _anchorMin = glm::vec2(0.0f);
  _anchorMax = glm::vec2(1.0f);
  _sizeDelta = glm::vec2(0.0f);
}

glm::vec2 RectTransform::ScreenCenter() const {
  const glm::vec2 centre = RectMin() + 0.5f * _size;
  return glm::vec2(_localToScreen * glm::vec3(centre, 1.0f));
}

bool RectTransform::ContainsScreenPoint(glm::vec2 point) const {
  if (!_laidOut || _size.x <= 0.0f || _size.y <= 0.0f) return false;
  const glm::mat2 linear(_localToScreen);
  // A rect scaled to nothing has no usable inverse.
  if (std::abs(glm::determinant(linear)) < 1e-9f) return false;
  const glm::vec2 local = glm::vec2(glm::inverse(_localToScreen) * glm::vec3(point, 1.0f));
  const glm::vec2 low = RectMin();
  const glm::vec2 high = low + _size;
  return local.x >= low.x && local.y >= low.y && local.x <= high.x && local.y <= high.y;
}

glm::vec4 RectTransform::ScreenBounds() const {
  const glm::vec2 low = RectMin();
  const glm::vec2 high = low + _size;
  const glm::vec2 corners[4] = {low, {high.x, low.y}, high, {low.x, high.y}};
  // Once turned, a rect can have any corner as its extreme, so all four are measured.
  glm::vec2 a(INFINITY), b(-INFINITY);
  for (const glm::vec2& c : corners) {
    const glm::vec2 s = glm::vec2(_localToScreen * glm::vec3(c, 1.0f));
    a = glm::min(a, s);
    b = glm::max(b, s);
  }
  return {a.x, a.y, b.x, b.y};
}

namespace {

glm::mat3 RectLocalMatrix(glm::vec2 pivotPosition, float c, float s, glm::vec2 scale) {
  // y points down, so a counter-clockwise turn on screen is a negative angle here.
  glm::mat3 m(1.0f);
  // A quarter turn (c = 0, s = 1) sends the x axis to (0, -1), up on screen.
  m[0] = glm::vec3(c * scale.x, -s * scale.x, 0.0f);
  m[1] = glm::vec3(s * scale.y, c * scale.y, 0.0f);
  m[2] = glm::vec3(pivotPosition, 1.0f);
  return m;
}

}  // namespace

glm::mat3 RectLocalMatrix(glm::vec2 pivotPosition, float turnRadians, glm::vec2 scale) {
  return RectLocalMatrix(pivotPosition, std::cos(turnRadians), std::sin(turnRadians), scale);
}

glm::mat3 RectLocalMatrix(glm::vec2 pivotPosition, const Transform& transform) {
  const glm::vec2 scale(transform.LocalScale());
  // Most elements are not turned: a rotation without an axis part turns the x axis
  // into itself, so TurnOf gives +0, whose cosine is 1 and sine +0.
  const glm::quat& q = transform.LocalRotation();
  if (q.x == 0.0f && q.y == 0.0f && q.z == 0.0f && std::isfinite(q.w))
    return RectLocalMatrix(pivotPosition, 1.0f, 0.0f, scale);
  return RectLocalMatrix(pivotPosition, TurnOf(transform), scale);
}

float TurnOf(const Transform& transform) {
  const glm::vec3 x = transform.LocalRotation() * glm::vec3(1.0f, 0.0f, 0.0f);
  // An x axis pointing along z has no direction on screen; atan2 would turn rounding noise into an
  // angle.
  if (std::abs(x.x) < 1e-7f && std::abs(x.y) < 1e-7f) return 0.0f;
  return std::atan2(x.y, x.x);
}

}  // namespace engine::ui
