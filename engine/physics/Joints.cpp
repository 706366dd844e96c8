#include "engine/physics/Joints.h"

#include <glm/trigonometric.hpp>

#include "engine/core/Engine.h"
#include "engine/core/FieldVisitor.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

Joint::~Joint() { Release(); }

void Joint::Reflect(FieldVisitor& v) { v("connectedBody", _connectedBody)("anchor", _anchor); }

void Joint::SetConnectedBody(Rigidbody* body) {
  _connectedBody.Reset(body);
  _decided = false;
  if (_system && !_id.IsNull()) {
    _system->World().DestroyJoint(_id);
    _id = {};
  }
  TryMake();
}

void Joint::Remake() {
  if (!_system || !_system->World().IsAlive(_id)) return;
  _system->World().DestroyJoint(_id);
  _id = {};
  TryMake();
}

void Joint::OnEnable() { TryMake(); }

void Joint::OnDisable() {
  // A deactivated object keeps its joint (the world parks it with the bodies), so a
  // character taken from the pool keeps the limits of its rest pose; only switching
  // the component itself off breaks the joint.
  if (Enabled() || !_system) return;
  _system->World().DestroyJoint(_id);
  _id = {};
}

void Joint::OnDestroy() { Release(); }

void Joint::TryMake() {
  if (!IsActiveAndEnabled()) return;
  if (!_system) {
    _system = &gameObject().GetEngine().Add<PhysicsSystem>();
  }
  PhysicsWorld& world = _system->World();
  if (world.IsAlive(_id)) return;
  // Whether this joint holds to the world is settled once: a connected body that is
  // later destroyed takes the joint with it rather than pinning the limb in the air.
  if (!_decided) {
    _toWorld = !_connectedBody;
    _decided = true;
  }
  Rigidbody* self = gameObject().GetComponent<Rigidbody>();
  if (!self) return;
  const BodyId a = self->EnsureBody();
  if (a.IsNull()) return;
  BodyId b;
  if (!_toWorld) {
    Rigidbody* other = _connectedBody.Get();
    if (!other) return;
    b = other->EnsureBody();
    if (b.IsNull()) return;  // its object is not active yet; tried again before each step
  }
  _id = Make(world, a, b);
}

void Joint::Release() {
  if (!_system) return;
  _system->World().DestroyJoint(_id);
  _system = nullptr;
  _id = {};
}

void CharacterJoint::Reflect(FieldVisitor& v) {
  Joint::Reflect(v);
  v("axis", _axis)("swingAxis", _swingAxis)("swingLimit1", _swingLimit1)("swingLimit2", _swingLimit2)("twistLimit",
                                                                                                      _twistLimit);
}

void CharacterJoint::SetAxes(const glm::vec3& twistAxis, const glm::vec3& swingAxis) {
  _axis = twistAxis;
  _swingAxis = swingAxis;
  Remake();
}

void CharacterJoint::SetLimits(float swing1, float swing2, float twist) {
  _swingLimit1 = swing1;
  _swingLimit2 = swing2;
  _twistLimit = twist;
  Remake();
}

JointId CharacterJoint::Make(PhysicsWorld& world, BodyId self, BodyId other) const {
  ConeTwistJointDef def;
  def.bodyA = self;
  def.bodyB = other;
  def.anchor = _anchor * glm::abs(transform().LossyScale());
  def.twistAxis = _axis;
  def.swingAxis = _swingAxis;
  def.swingSpan1 = glm::radians(_swingLimit1);
  def.swingSpan2 = glm::radians(_swingLimit2);
  def.twistSpan = glm::radians(_twistLimit);
  return world.CreateConeTwistJoint(def);
}

void HingeJoint::Reflect(FieldVisitor& v) {
  Joint::Reflect(v);
  v("axis", _axis)("useLimits", _useLimits)("min", _min)("max", _max);
}

void HingeJoint::SetAxis(const glm::vec3& axis) {
  _axis = axis;
  Remake();
}

void HingeJoint::SetLimits(float min, float max) {
  _useLimits = true;
  _min = min;
  _max = max;
  Remake();
}

JointId HingeJoint::Make(PhysicsWorld& world, BodyId self, BodyId other) const {
  HingeJointDef def;
  def.bodyA = self;
  def.bodyB = other;
  def.anchor = _anchor * glm::abs(transform().LossyScale());
  def.axis = _axis;
  def.useLimits = _useLimits;
  def.lowerLimit = glm::radians(_min);
  def.upperLimit = glm::radians(_max);
  return world.CreateHingeJoint(def);
}

}  // namespace engine
