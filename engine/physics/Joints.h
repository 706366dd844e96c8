#pragma once
// Joints for ragdoll limbs: each holds the Rigidbody on its own object to
// `connectedBody` (or to the world when none). The anchor and the axes are in the
// object's own space; limits are in degrees, measured from the pose the two bodies
// have when the joint is made (the moment both bodies exist, usually the rest pose
// of a freshly created character). A joint between two kinematic bodies waits
// without cost until one of them turns dynamic; the joined bodies never collide.
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/physics/PhysicsTypes.h"

namespace engine {

class PhysicsSystem;
class PhysicsWorld;
class Rigidbody;

class Joint : public Component {
 public:
  ~Joint() override;

  void Reflect(FieldVisitor& v) override;

  Rigidbody* ConnectedBody() const { return _connectedBody.Get(); }
  // A change remakes the joint at the pose the bodies have now.
  void SetConnectedBody(Rigidbody* body);
  JointId Id() const { return _id; }

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // Makes the world joint between `self` and `other` (null for the world).
  virtual JointId Make(PhysicsWorld& world, BodyId self, BodyId other) const = 0;
  // After a change of its settings: a joint already made is made again, at the pose
  // the bodies have now.
  void Remake();

  Ref<Rigidbody> _connectedBody;
  glm::vec3 _anchor{0.0f};  // object space, units

 private:
  friend class PhysicsSystem;

  // Makes the joint once both bodies exist; called on enable and before each step.
  void TryMake();
  void Release();

  PhysicsSystem* _system = nullptr;
  JointId _id;
  bool _decided = false;  // whether it holds to the world is settled at the first try
  bool _toWorld = false;
};

// A ball joint with a cone limit (neck, shoulders, hips). Twist turns about `axis`.
class CharacterJoint final : public Joint {
  ENGINE_COMPONENT(CharacterJoint)
 public:
  void Reflect(FieldVisitor& v) override;
  // Axes in object space; limits in degrees either side.
  void SetAxes(const glm::vec3& twistAxis, const glm::vec3& swingAxis);
  void SetLimits(float swing1, float swing2, float twist);

 protected:
  JointId Make(PhysicsWorld& world, BodyId self, BodyId other) const override;

 private:
  glm::vec3 _axis{0.0f, -1.0f, 0.0f};      // twist axis, object space (down the limb)
  glm::vec3 _swingAxis{1.0f, 0.0f, 0.0f};  // object space
  float _swingLimit1 = 40.0f;              // degrees either side, about axis x swingAxis
  float _swingLimit2 = 40.0f;              // degrees either side, about swingAxis
  float _twistLimit = 20.0f;               // degrees either side
};

// A one-axis joint (elbows, knees).
class HingeJoint final : public Joint {
  ENGINE_COMPONENT(HingeJoint)
 public:
  void Reflect(FieldVisitor& v) override;
  void SetAxis(const glm::vec3& axis);
  // Degrees; the turn of this body against the connected one about the axis.
  void SetLimits(float min, float max);

 protected:
  JointId Make(PhysicsWorld& world, BodyId self, BodyId other) const override;

 private:
  glm::vec3 _axis{1.0f, 0.0f, 0.0f};  // object space
  bool _useLimits = true;
  float _min = -90.0f;  // degrees
  float _max = 0.0f;    // degrees
};

}  // namespace engine
