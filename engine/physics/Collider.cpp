/*
 * Keeps one world collider in step with its scene object. The first enable creates it through
 * Create; later switches only turn it on or off, and Release destroys it. In between, Sync copies
 * layer, scale and pose into the world, and Reattach moves the collider on or off a body. A
 * non-null _system marks that creation has happened, and the _synced fields remember what the
 * world was last given. Subclasses supply an unscaled LocalShape, which WorldShape scales.
 */
#include "engine/physics/Collider.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/FieldVisitor.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace {
Pose WorldPose(const Transform& t) { return {t.Position(), t.Rotation()}; }
}  // namespace

Collider::~Collider() { Release(); }

void Collider::Reflect(FieldVisitor& v) {
  // "enabled" is the component's own switch: an authored false keeps the collider out
  // of the world until code enables it (a ragdoll's limbs while the character lives).
  bool enabled = Enabled();
  v("isTrigger", _isTrigger)("center", _center)("enabled", enabled);
  // Only a changed value goes through SetEnabled, so a visitor that merely reads leaves the switch
  // alone.
  if (enabled != Enabled()) SetEnabled(enabled);
}

void Collider::SetIsTrigger(bool isTrigger) {
  if (_isTrigger == isTrigger) return;
  _isTrigger = isTrigger;
  if (_system) _system->World().SetTrigger(_id, isTrigger);
}

void Collider::SetCenter(const glm::vec3& center) {
  _center = center;
  RefreshShape();
}

Rigidbody* Collider::AttachedRigidbody() const {
  return _system ? _system->FindRigidbody(_system->World().ColliderBody(_id)) : nullptr;
}

void Collider::OnEnable() {
  if (!_system) {
    Create();
    return;
  }
  _system->World().SetColliderEnabled(_id, true);
  // It may have been moved, scaled or put on another layer while it was out.
  Sync(true);
}

void Collider::OnDisable() {
  if (_system) _system->World().SetColliderEnabled(_id, false);
}

void Collider::OnDestroy() { Release(); }

void Collider::Create() {
  PhysicsSystem& system = gameObject().GetEngine().Add<PhysicsSystem>();
  BodyId body;
  // EnsureBody rather than Id, so the collider can join its body whichever component is enabled
  // first.
  if (Rigidbody* rb = gameObject().GetComponent<Rigidbody>()) body = rb->EnsureBody();
  const Transform& t = transform();
  _syncedScale = glm::abs(t.LossyScale());
  _syncedLayer = gameObject().Layer();
  _syncedVersion = t.Version();
  ColliderDef def;
  def.shape = WorldShape(_syncedScale);
  def.isTrigger = _isTrigger;
  def.layer = _syncedLayer;
  def.body = body;
  // On its own object's body it sits at the body's origin; alone, at its object.
  if (body.IsNull()) def.pose = WorldPose(t);
  // The id must be stored before Register, which files the collider by its slot. _system is set
  // even when the world refuses and the id is null, so a later enable does not create again.
  _id = system.World().CreateCollider(def);
  _system = &system;
  system.Register(*this);
}

void Collider::ReserveWorldCollider() {
  if (_system) return;
  ColliderDef def;
  def.shape = WorldShape(glm::abs(transform().LossyScale()));
  // Takes the body's id as it stands and, unlike Create, does not ask for a body to be made.
  if (const Rigidbody* rb = gameObject().GetComponent<Rigidbody>()) def.body = rb->Id();
  gameObject().GetEngine().Add<PhysicsSystem>().ReserveCollider(def);
}

void Collider::Release() {
  if (!_system) return;
  PhysicsSystem* system = _system;
  system->World().DestroyCollider(_id);
  // Unregister finds the slot through _id, so the id is cleared only afterwards. Clearing _system
  // makes a second call, from the destructor after OnDestroy, do nothing.
  system->Unregister(*this);
  _system = nullptr;
  _id = {};
}

// Expects a non-negative scale; callers pass the absolute value, so mirrored objects keep positive
// sizes. A capsule of radius 0.5 and height 2 at scale (2, 3, 1) gets radius 1 and height 6, as
// round shapes take the largest scale that affects their radius.
ShapeDef Collider::WorldShape(const glm::vec3& scale) const {
  ShapeDef s = LocalShape();
  s.center = _center * scale;
  switch (s.type) {
    case ShapeType::Box: s.size *= scale; break;
    case ShapeType::Capsule:
      s.radius *= std::max(scale.x, scale.z);
      s.height *= scale.y;
      break;
    case ShapeType::Sphere: s.radius *= std::max({scale.x, scale.y, scale.z}); break;
  }
  return s;
}

void Collider::RefreshShape() {
  if (_system) _system->World().SetColliderShape(_id, WorldShape(_syncedScale));
}

void Collider::Sync(bool force) {
  if (!_system || !IsActiveAndEnabled()) return;
  PhysicsWorld& world = _system->World();
  // Compared before the version test, so a layer change reaches the world even when the transform
  // has not moved.
  if (const int layer = gameObject().Layer(); layer != _syncedLayer) {
    world.SetColliderLayer(_id, layer);
    _syncedLayer = layer;
  }
  const Transform& t = transform();
  const uint64_t version = t.Version();
  if (!force && version == _syncedVersion) return;
  _syncedVersion = version;
  const glm::vec3 scale = glm::abs(t.LossyScale());
  if (scale != _syncedScale) {
    _syncedScale = scale;
    world.SetColliderShape(_id, WorldShape(scale));
  }
  // A collider on a body is carried by it, so only one standing alone takes its object's pose.
  if (world.ColliderBody(_id).IsNull()) world.SetColliderPose(_id, WorldPose(t));
}

void Collider::Reattach() {
  if (!_system) return;
  PhysicsWorld& world = _system->World();
  Rigidbody* rb = gameObject().GetComponent<Rigidbody>();
  const BodyId body = rb ? rb->Id() : BodyId{};
  // Covers both no Rigidbody and one whose body is not in the world; either way the collider
  // stands alone at its object's pose.
  if (world.IsAlive(body)) {
    world.AttachCollider(_id, body, Pose{});
  } else {
    world.DetachCollider(_id);
    world.SetColliderPose(_id, WorldPose(transform()));
  }
}

// ---- shapes

void BoxCollider::Reflect(FieldVisitor& v) {
  Collider::Reflect(v);
  v("size", _size);
}

// Before the world collider exists this only stores the value, which Create reads later.
void BoxCollider::SetSize(const glm::vec3& size) {
  _size = size;
  RefreshShape();
}

ShapeDef BoxCollider::LocalShape() const { return ShapeDef::Box(_size); }

void CapsuleCollider::Reflect(FieldVisitor& v) {
  Collider::Reflect(v);
  v("radius", _radius)("height", _height);
}

void CapsuleCollider::SetRadius(float radius) {
  _radius = radius;
  RefreshShape();
}

void CapsuleCollider::SetHeight(float height) {
  _height = height;
  RefreshShape();
}

// Left unscaled, since WorldShape would otherwise apply the scale twice.
ShapeDef CapsuleCollider::LocalShape() const { return ShapeDef::Capsule(_radius, _height); }

void SphereCollider::Reflect(FieldVisitor& v) {
  Collider::Reflect(v);
  v("radius", _radius);
}

void SphereCollider::SetRadius(float radius) {
  _radius = radius;
  RefreshShape();
}

ShapeDef SphereCollider::LocalShape() const { return ShapeDef::Sphere(_radius); }

}  // namespace engine
