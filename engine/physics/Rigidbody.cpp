/*
 * Ties one body in the physics world to the transform of its scene object. EnsureBody builds the
 * body from the stored fields and sets _system, which from then on means that a body exists;
 * before that, the mass, kinematic and gravity setters only store their value for it. Poses go
 * both ways, Sync pushing the transform to the body and WriteBack copying the body's pose back,
 * with _syncedVersion telling outside moves from the body's own.
 */
#include "engine/physics/Rigidbody.h"

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/FieldVisitor.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"

namespace engine {

Rigidbody::~Rigidbody() { Release(); }

void Rigidbody::Reflect(FieldVisitor& v) {
  v("mass", _mass)("isKinematic", _isKinematic)("useGravity", _useGravity)("drag", _drag)("angularDrag", _angularDrag);
}

void Rigidbody::SetMass(float mass) {
  _mass = mass;
  if (_system) _system->World().SetMass(_id, mass);
}

void Rigidbody::SetIsKinematic(bool isKinematic) {
  // Repeating the current value must not force a pose copy onto a moving body.
  if (_isKinematic == isKinematic) return;
  _isKinematic = isKinematic;
  if (!_system) return;
  // The body was following its object; the object may have moved since the last
  // step (an animation pose), so it starts from there.
  if (!isKinematic) Sync(true);
  _system->World().SetKinematic(_id, isKinematic);
  _syncedVersion = transform().Version();
}

void Rigidbody::SetUseGravity(bool useGravity) {
  _useGravity = useGravity;
  if (_system) _system->World().SetUseGravity(_id, useGravity);
}

void Rigidbody::AddForce(const glm::vec3& impulse) {
  if (EnsureBody().IsNull()) return;
  _system->World().AddImpulse(_id, impulse);
}

glm::vec3 Rigidbody::Velocity() const { return _system ? _system->World().LinearVelocity(_id) : glm::vec3(0.0f); }

void Rigidbody::SetVelocity(const glm::vec3& velocity) {
  if (_system) _system->World().SetLinearVelocity(_id, velocity);
}

glm::vec3 Rigidbody::AngularVelocity() const {
  return _system ? _system->World().AngularVelocity(_id) : glm::vec3(0.0f);
}

bool Rigidbody::IsSleeping() const { return _system && _system->World().IsSleeping(_id); }

void Rigidbody::WakeUp() {
  if (_system) _system->World().WakeUp(_id);
}

BodyId Rigidbody::EnsureBody() {
  // The activity test below guards only creation; an existing body is returned even while its
  // object is inactive.
  if (_system) return _id;
  GameObject& go = gameObject();
  if (!go.ActiveInHierarchy() || go.IsDestroyed()) return {};
  PhysicsSystem& system = go.GetEngine().Add<PhysicsSystem>();
  BodyDef def;
  def.pose = CurrentPose();
  def.mass = _mass;
  def.isKinematic = _isKinematic;
  def.useGravity = _useGravity;
  def.linearDamping = _drag;
  def.angularDamping = _angularDrag;
  _id = system.World().CreateBody(def);
  if (!Enabled()) system.World().SetBodyEnabled(_id, false);
  _syncedVersion = transform().Version();
  // Set before the colliders reattach, so a nested EnsureBody returns this body instead of
  // creating a second.
  _system = &system;
  system.Register(*this);
  // Colliders that were made before the body join it.
  std::vector<Collider*> colliders;
  go.GetComponents(colliders);
  for (Collider* c : colliders) c->Reattach();
  return _id;
}

void Rigidbody::OnEnable() {
  if (EnsureBody().IsNull()) return;
  _system->World().SetBodyEnabled(_id, true);
  Sync(true);
}

void Rigidbody::OnDisable() {
  if (_system) _system->World().SetBodyEnabled(_id, false);
}

void Rigidbody::OnDestroy() { Release(); }

void Rigidbody::Release() {
  // Both OnDestroy and the destructor come here; the second call finds no system and stops.
  if (!_system) return;
  PhysicsSystem* system = _system;
  system->World().DestroyBody(_id);
  system->Unregister(*this);
  _system = nullptr;
  _id = {};
  // Colliders that stay (the component alone was destroyed) now stand alone.
  if (!gameObject().IsDestroyed()) {
    std::vector<Collider*> colliders;
    gameObject().GetComponents(colliders);
    for (Collider* c : colliders) c->Reattach();
  }
}

Pose Rigidbody::CurrentPose() const { return {transform().Position(), transform().Rotation()}; }

void Rigidbody::Sync(bool force) {
  if (IsActiveAndEnabled()) SyncEnabled(force);
}

void Rigidbody::SyncEnabled(bool force) {
  if (!_system) return;
  const uint64_t version = transform().Version();
  // If WriteBack stored version 7 and it is still 7, nothing is copied; a later move to 8
  // teleports the body.
  if (!force && version == _syncedVersion) return;
  _system->World().SetBodyPose(_id, CurrentPose());
  _syncedVersion = version;
}

void Rigidbody::WriteBack(const Pose& pose) {
  Transform& t = transform();
  t.SetPosition(pose.position);
  t.SetRotation(pose.rotation);
  // Read after both setters: an earlier version would make the next Sync take this write for an
  // outside move.
  _syncedVersion = t.Version();
}

}  // namespace engine
