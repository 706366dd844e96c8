#pragma once
// Position, rotation and scale of a scene object, local to its parent, with the
// world values derived on demand. The object's forward axis is local +Z.
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Object.h"

namespace engine {

class GameObject;

class Transform final : public Object {
 public:
  explicit Transform(GameObject& owner) : _gameObject(&owner) {}

  GameObject& gameObject() const { return *_gameObject; }

  Transform* Parent() const { return _parent; }
  // Keeps the world pose when `worldPositionStays`, like a detach in the editor.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  const std::vector<Transform*>& Children() const { return _children; }
  int ChildCount() const { return static_cast<int>(_children.size()); }
  Transform* Find(const std::string& name) const;  // a direct child by name
  Transform* Root();
  bool IsChildOf(const Transform& ancestor) const;

  const glm::vec3& LocalPosition() const { return _localPosition; }
  const glm::quat& LocalRotation() const { return _localRotation; }
  const glm::vec3& LocalScale() const { return _localScale; }
  void SetLocalPosition(const glm::vec3& p);
  void SetLocalRotation(const glm::quat& r);
  void SetLocalScale(const glm::vec3& s);
  void SetLocalEulerAngles(const glm::vec3& degrees);
  glm::vec3 LocalEulerAngles() const;

  glm::vec3 Position() const;
  glm::quat Rotation() const;
  glm::vec3 LossyScale() const;
  void SetPosition(const glm::vec3& p);
  void SetRotation(const glm::quat& r);
  glm::vec3 EulerAngles() const;
  void SetEulerAngles(const glm::vec3& degrees);

  glm::vec3 Forward() const { return Rotation() * glm::vec3(0, 0, 1); }
  glm::vec3 Right() const { return Rotation() * glm::vec3(1, 0, 0); }
  glm::vec3 Up() const { return Rotation() * glm::vec3(0, 1, 0); }
  // Moves along the object's own axes (Space.Self).
  void Translate(const glm::vec3& localDelta) { SetPosition(Position() + Rotation() * localDelta); }
  void LookAt(const glm::vec3& worldPoint, const glm::vec3& up = glm::vec3(0, 1, 0));

  const glm::mat4& LocalToWorld() const;
  glm::mat4 WorldToLocal() const { return glm::inverse(LocalToWorld()); }
  glm::vec3 TransformPoint(const glm::vec3& p) const { return glm::vec3(LocalToWorld() * glm::vec4(p, 1)); }

  // Moves on after every change of this transform or an ancestor; lets bridges skip
  // unchanged poses. Counts the times the world matrix was worked out again, which
  // a change always asks for (see MarkDirty), so reading it is cheap when nothing moved.
  uint64_t Version() const {
    LocalToWorld();
    return _version;
  }

 private:
  void MarkDirty();
  void MarkDirtyFromParent();

  GameObject* _gameObject;
  Transform* _parent = nullptr;
  std::vector<Transform*> _children;
  glm::vec3 _localPosition{0.f};
  glm::quat _localRotation{1, 0, 0, 0};
  glm::vec3 _localScale{1.f};
  mutable glm::mat4 _world{1.f};
  mutable bool _dirty = true;
  mutable uint64_t _version = 0;
};

// translate(p) * mat4_cast(r) * scale(s), to the last bit what glm's three products
// give (signed zeros included), with only the products that are not by 0 or 1 worked
// out when nothing in it is zero or not finite; otherwise glm's products themselves.
glm::mat4 LocalMatrix(const glm::vec3& position, const glm::quat& rotation, const glm::vec3& scale);

// Degrees in, a rotation applied Z, then X, then Y (the editor's convention).
glm::quat EulerToQuat(const glm::vec3& degrees);
glm::vec3 QuatToEuler(const glm::quat& q);
// Rotation whose forward (+Z) looks along `direction`.
glm::quat LookRotation(const glm::vec3& direction, const glm::vec3& up = glm::vec3(0, 1, 0));

}  // namespace engine
