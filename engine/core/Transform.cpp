#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/GameObject.h"

namespace engine {

glm::quat EulerToQuat(const glm::vec3& d) {
  glm::vec3 r = glm::radians(d);
  glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
  glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
  glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
  return glm::normalize(qy * qx * qz);
}

// Angles come back in 0..360, with x limited to 0..90 or 270..360 by asin. A pitch of 100
// therefore reads back as an equivalent triple, about (80, 180, 180).
glm::vec3 QuatToEuler(const glm::quat& qIn) {
  glm::quat q = glm::normalize(qIn);
  glm::mat3 m = glm::mat3_cast(q);
  // m = Ry * Rx * Rz; element m[col][row].
  float sx = -m[2][1];
  // Rounding can push the sine just past 1, where asin returns NaN.
  sx = std::clamp(sx, -1.f, 1.f);
  float x = std::asin(sx);
  float y, z;
  // Beyond about 89.2 degrees of pitch, y and z turn about nearly the same axis and can't be told
  // apart, so the other branch puts the whole turn into y.
  if (std::abs(sx) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0.f;
  }
  glm::vec3 e = glm::degrees(glm::vec3(x, y, z));
  for (int i = 0; i < 3; ++i) {
    if (e[i] < 0) e[i] += 360.f;
    if (e[i] >= 360.f) e[i] -= 360.f;
  }
  return e;
}

glm::quat LookRotation(const glm::vec3& direction, const glm::vec3& up) {
  float len = glm::length(direction);
  if (len < 1e-6f) return glm::quat(1, 0, 0, 0);
  glm::vec3 f = direction / len;
  glm::vec3 u = up;
  // A direction almost parallel to up would make the cross product below vanish and its
  // normalization divide by about zero, so another up axis stands in.
  if (std::abs(glm::dot(f, glm::normalize(u))) > 0.9999f) u = glm::vec3(0, 0, 1);
  glm::vec3 r = glm::normalize(glm::cross(u, f));
  glm::vec3 uu = glm::cross(f, r);
  glm::mat3 m(r, uu, f);
  return glm::normalize(glm::quat_cast(m));
}

glm::mat4 LocalMatrix(const glm::vec3& p, const glm::quat& q, const glm::vec3& s) {
  const glm::mat3 r = glm::mat3_cast(q);
  // glm's products add terms multiplied by 0 and by 1 to each entry. A nonzero term
  // among them is the sum exactly, so with every rotation entry and every scaled one
  // nonzero and finite, entry (c, k) is r[c][k] * s[c]; the bottom row of the first
  // three columns adds only zeros of the sign of s[c], which are -0 exactly when
  // s[c] is negative; the translation adds +0 last, which takes a -0 to +0.
  bool plain = std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
  glm::mat4 m(1.f);
  for (int c = 0; c < 3 && plain; ++c) {
    for (int k = 0; k < 3; ++k) {
      m[c][k] = r[c][k] * s[c];
      plain = plain && r[c][k] != 0.f && std::isfinite(r[c][k]) && m[c][k] != 0.f && std::isfinite(m[c][k]);
    }
    m[c][3] = std::signbit(s[c]) ? -0.f : 0.f;
  }
  if (!plain) return glm::translate(glm::mat4(1.f), p) * glm::mat4_cast(q) * glm::scale(glm::mat4(1.f), s);
  m[3] = glm::vec4(p.x + 0.f, p.y + 0.f, p.z + 0.f, 1.f);
  return m;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == _parent) return;
  // The world pose must be read before relinking; afterwards these calls would go through the new
  // parent.
  glm::vec3 pos = Position();
  glm::quat rot = Rotation();
  glm::vec3 scale = LossyScale();
  if (_parent) {
    auto& siblings = _parent->_children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  _parent = parent;
  if (_parent) _parent->_children.push_back(this);
  if (worldPositionStays) {
    if (_parent) {
      glm::quat parentRot = _parent->Rotation();
      glm::vec3 parentScale = _parent->LossyScale();
      _localRotation = glm::normalize(glm::inverse(parentRot) * rot);
      _localPosition = glm::vec3(_parent->WorldToLocal() * glm::vec4(pos, 1));
      _localScale = scale / glm::max(parentScale, glm::vec3(1e-6f));
    } else {
      _localPosition = pos;
      _localRotation = rot;
      _localScale = scale;
    }
  }
  MarkDirty();
  _gameObject->OnParentChanged();
}

Transform* Transform::Find(const std::string& name) const {
  for (Transform* c : _children)
    if (c->gameObject().Name() == name) return c;
  return nullptr;
}

Transform* Transform::Root() {
  Transform* t = this;
  while (t->_parent) t = t->_parent;
  return t;
}

bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->_parent)
    if (t == &ancestor) return true;
  return false;
}

void Transform::SetLocalPosition(const glm::vec3& p) {
  _localPosition = p;
  MarkDirty();
}
void Transform::SetLocalRotation(const glm::quat& r) {
  _localRotation = glm::normalize(r);
  MarkDirty();
}
void Transform::SetLocalScale(const glm::vec3& s) {
  _localScale = s;
  MarkDirty();
}
void Transform::SetLocalEulerAngles(const glm::vec3& degrees) { SetLocalRotation(EulerToQuat(degrees)); }
glm::vec3 Transform::LocalEulerAngles() const { return QuatToEuler(_localRotation); }

glm::vec3 Transform::Position() const { return glm::vec3(LocalToWorld()[3]); }

glm::quat Transform::Rotation() const {
  glm::quat r = _localRotation;
  // Each ancestor multiplies on the left, so the child's own rotation is applied first.
  for (const Transform* t = _parent; t; t = t->_parent) r = t->_localRotation * r;
  return glm::normalize(r);
}

glm::vec3 Transform::LossyScale() const {
  glm::vec3 s = _localScale;
  for (const Transform* t = _parent; t; t = t->_parent) s *= t->_localScale;
  return s;
}

void Transform::SetPosition(const glm::vec3& p) {
  _localPosition = _parent ? glm::vec3(_parent->WorldToLocal() * glm::vec4(p, 1)) : p;
  MarkDirty();
}

void Transform::SetRotation(const glm::quat& r) {
  _localRotation = _parent ? glm::normalize(glm::inverse(_parent->Rotation()) * r) : glm::normalize(r);
  MarkDirty();
}

glm::vec3 Transform::EulerAngles() const { return QuatToEuler(Rotation()); }
void Transform::SetEulerAngles(const glm::vec3& degrees) { SetRotation(EulerToQuat(degrees)); }

void Transform::LookAt(const glm::vec3& worldPoint, const glm::vec3& up) {
  SetRotation(LookRotation(worldPoint - Position(), up));
}

const glm::mat4& Transform::LocalToWorld() const {
  if (_dirty) {
    const glm::mat4 local = LocalMatrix(_localPosition, _localRotation, _localScale);
    _world = _parent ? _parent->LocalToWorld() * local : local;
    _dirty = false;
    ++_version;
  }
  return _world;
}

void Transform::MarkDirty() {
  // A dirty node's descendants are always dirty too (matrices are cleaned top-down),
  // so a subtree that is already dirty needs no walk, and every change of an ancestor
  // leaves this one to be worked out again, which moves its Version on.
  if (_dirty) return;
  _dirty = true;
  for (Transform* c : _children) c->MarkDirtyFromParent();
}

void Transform::MarkDirtyFromParent() {
  if (_dirty) return;
  _dirty = true;
  for (Transform* c : _children) c->MarkDirtyFromParent();
}

}  // namespace engine
