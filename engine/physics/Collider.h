#pragma once
// Collider components: a box, capsule or sphere on a scene object, solid or trigger,
// on the object's layer. A collider belongs to the Rigidbody on its own object and
// moves with it; without one it stands alone and follows its object's transform
// (scenery, trigger zones, bullets). Sizes and the centre are in the object's own
// space and scale with its world scale.
//
// The world collider is made when the component is first enabled on an active object;
// disabling the component or deactivating the object takes it out of the world (a
// trigger pair it was in ends with an exit at the next step); destroying it removes it.
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/physics/PhysicsTypes.h"

namespace engine {

class PhysicsSystem;
class Rigidbody;

class Collider : public Component {
 public:
  ~Collider() override;

  void Reflect(FieldVisitor& v) override;

  bool IsTrigger() const { return _isTrigger; }
  void SetIsTrigger(bool isTrigger);
  const glm::vec3& Center() const { return _center; }
  void SetCenter(const glm::vec3& center);

  // The Rigidbody this collider moves with, or none.
  Rigidbody* AttachedRigidbody() const;
  // The world collider; null until the component was first enabled.
  ColliderId Id() const { return _id; }
  // Makes ready in the world what this collider takes when it is first enabled (see
  // PhysicsWorld::ReserveCollider), so that enabling it in play takes nothing from the
  // heap: a ragdoll's limbs, off while their character lives. Call it once the
  // object's Rigidbody, if any, has its body; it does nothing once the collider is made.
  void ReserveWorldCollider();

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // The shape in the object's own space, before its scale.
  virtual ShapeDef LocalShape() const = 0;
  // Subclasses call this when a size changes.
  void RefreshShape();

 private:
  friend class PhysicsSystem;
  friend class Rigidbody;

  void Create();
  void Release();
  ShapeDef WorldShape(const glm::vec3& scale) const;
  // Follows the object's transform, layer and scale; called before each step.
  void Sync(bool force = false);
  // Joins the body (or stands alone when none), after a Rigidbody came or went.
  void Reattach();

  bool _isTrigger = false;
  glm::vec3 _center{0.0f};           // object space
  PhysicsSystem* _system = nullptr;  // set while registered
  ColliderId _id;
  uint64_t _syncedVersion = ~0ull;  // transform version last copied to the world
  glm::vec3 _syncedScale{1.0f};
  int _syncedLayer = -1;
};

// A box: `size` is the full edge lengths.
class BoxCollider final : public Collider {
  ENGINE_COMPONENT(BoxCollider)
 public:
  void Reflect(FieldVisitor& v) override;
  const glm::vec3& Size() const { return _size; }
  void SetSize(const glm::vec3& size);

 protected:
  ShapeDef LocalShape() const override;

 private:
  glm::vec3 _size{1.0f};  // units
};

// A capsule standing along the object's Y axis: `height` is its full length, caps included.
class CapsuleCollider final : public Collider {
  ENGINE_COMPONENT(CapsuleCollider)
 public:
  void Reflect(FieldVisitor& v) override;
  float Radius() const { return _radius; }
  void SetRadius(float radius);
  float Height() const { return _height; }
  void SetHeight(float height);

 protected:
  ShapeDef LocalShape() const override;

 private:
  float _radius = 0.5f;  // units
  float _height = 2.0f;  // units
};

class SphereCollider final : public Collider {
  ENGINE_COMPONENT(SphereCollider)
 public:
  void Reflect(FieldVisitor& v) override;
  float Radius() const { return _radius; }
  void SetRadius(float radius);

 protected:
  ShapeDef LocalShape() const override;

 private:
  float _radius = 0.5f;  // units
};

}  // namespace engine
