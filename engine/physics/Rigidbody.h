#pragma once
// A rigid body on a scene object; the colliders on the same object make its shape.
// Kinematic: it follows the object's transform and pushes dynamic bodies without
// being pushed. Dynamic: gravity, contacts, joints and impulses move it, and it
// moves the transform (moving that transform from game code teleports it).
//
// The body is made when the component is first enabled on an active object (or when
// a collider or joint on an active object needs it first); disabling the component
// or deactivating the object takes it and its colliders out of the world.
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/physics/PhysicsTypes.h"

namespace engine {

class PhysicsSystem;

class Rigidbody final : public Component {
  ENGINE_COMPONENT(Rigidbody)
 public:
  ~Rigidbody() override;

  void Reflect(FieldVisitor& v) override;

  float Mass() const { return _mass; }
  void SetMass(float mass);
  bool IsKinematic() const { return _isKinematic; }
  // To dynamic: the body starts at rest from where its object is now.
  void SetIsKinematic(bool isKinematic);
  bool UseGravity() const { return _useGravity; }
  void SetUseGravity(bool useGravity);

  // An impulse (mass x velocity, N*s) at the centre of mass; a kinematic body ignores it.
  void AddForce(const glm::vec3& impulse);
  glm::vec3 Velocity() const;
  void SetVelocity(const glm::vec3& velocity);
  glm::vec3 AngularVelocity() const;
  bool IsSleeping() const;
  void WakeUp();

  // The world body; made on demand, null while the object is inactive and never was active.
  BodyId Id() const { return _id; }
  BodyId EnsureBody();

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class PhysicsSystem;

  void Release();
  Pose CurrentPose() const;
  // Moves the body to the object's transform if the transform changed since the last copy.
  void Sync(bool force = false);
  // The same for a body known to be active and enabled (one of the engine's set of them).
  void SyncEnabled(bool force = false);
  // Copies the body's pose to the transform.
  void WriteBack(const Pose& pose);

  float _mass = 1.0f;  // kg
  bool _isKinematic = false;
  bool _useGravity = true;
  float _drag = 0.0f;                // fraction of linear velocity lost per second
  float _angularDrag = 0.05f;        // fraction of angular velocity lost per second
  PhysicsSystem* _system = nullptr;  // set while registered
  BodyId _id;
  uint64_t _syncedVersion = ~0ull;  // transform version last exchanged with the body
};

}  // namespace engine
