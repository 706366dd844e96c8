#pragma once
// Value types of the physics facade: generation-checked handles, poses, the creation
// definitions of bodies, colliders and joints, and what a step or a query hands back.
#include <compare>
#include <cstdint>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

// A handle to a physics object. The generation changes when the object is destroyed,
// so an old handle is recognised as stale instead of reaching a newer object that
// took the same slot. The default value (generation 0) is the null handle.
template <typename Tag>
struct PhysicsId {
  uint32_t index = 0;
  uint32_t generation = 0;

  bool IsNull() const { return generation == 0; }
  // Index and generation in one number: a stable key for maps and ordering.
  uint64_t Key() const { return (static_cast<uint64_t>(index) << 32) | generation; }
  friend auto operator<=>(const PhysicsId&, const PhysicsId&) = default;
};

struct BodyTag;
struct ColliderTag;
struct JointTag;
using BodyId = PhysicsId<BodyTag>;
using ColliderId = PhysicsId<ColliderTag>;
using JointId = PhysicsId<JointTag>;

// A rigid placement in the world or relative to a body: no scale (the caller folds
// scale into shape sizes).
struct Pose {
  glm::vec3 position{0.0f};
  glm::quat rotation = glm::identity<glm::quat>();
};

enum class ShapeType { Box, Capsule, Sphere };

struct ShapeDef {
  ShapeType type = ShapeType::Box;
  glm::vec3 size{1.0f};    // box: full edge lengths, metres
  float radius = 0.5f;     // capsule and sphere, metres
  float height = 2.0f;     // capsule: full length along its Y axis, caps included
  glm::vec3 center{0.0f};  // offset of the shape from its owner's origin, owner's frame

  static ShapeDef Box(const glm::vec3& size, const glm::vec3& center = glm::vec3(0.0f)) {
    return {ShapeType::Box, size, 0.5f, 2.0f, center};
  }
  static ShapeDef Capsule(float radius, float height, const glm::vec3& center = glm::vec3(0.0f)) {
    return {ShapeType::Capsule, glm::vec3(1.0f), radius, height, center};
  }
  static ShapeDef Sphere(float radius, const glm::vec3& center = glm::vec3(0.0f)) {
    return {ShapeType::Sphere, glm::vec3(1.0f), radius, 2.0f, center};
  }
};

struct ColliderDef {
  ShapeDef shape{};
  bool isTrigger = false;  // a trigger reports overlaps and never pushes anything
  bool enabled = true;
  int layer = 0;           // 0..31, see LayerTable
  uint64_t userValue = 0;  // opaque to physics; lets the caller find its component
  BodyId body{};           // null: the collider stands alone (static, or moved by pose)
  Pose pose{};             // world pose when alone, pose relative to `body` when attached
};

struct BodyDef {
  Pose pose{};               // world pose of the body's origin (not its centre of mass)
  float mass = 1.0f;         // kg, > 0
  bool isKinematic = false;  // kinematic bodies move only by SetBodyPose
  bool useGravity = true;
  float linearDamping = 0.0f;    // fraction of velocity lost per second
  float angularDamping = 0.05f;  // a little, so limbs settle instead of spinning on
  uint64_t userValue = 0;        // opaque to physics; handed back in MovedBody
};

// A ball joint with a cone limit, for shoulders, hips and necks. Twist turns about
// `twistAxis`; swing 2 about `swingAxis`; swing 1 about their cross product.
struct ConeTwistJointDef {
  BodyId bodyA{};
  BodyId bodyB{};                         // null: the joint holds A to the world
  glm::vec3 anchor{0.0f};                 // in A's frame (relative to A's origin)
  glm::vec3 twistAxis{1.0f, 0.0f, 0.0f};  // in A's frame
  glm::vec3 swingAxis{0.0f, 1.0f, 0.0f};  // in A's frame; made perpendicular to the twist
  float swingSpan1 = 0.5f;                // radians either side
  float swingSpan2 = 0.5f;                // radians either side
  float twistSpan = 0.35f;                // radians either side
};

// A one-axis joint, for elbows and knees.
struct HingeJointDef {
  BodyId bodyA{};
  BodyId bodyB{};                    // null: the joint holds A to the world
  glm::vec3 anchor{0.0f};            // in A's frame
  glm::vec3 axis{1.0f, 0.0f, 0.0f};  // in A's frame
  bool useLimits = true;
  float lowerLimit = -0.5f;  // radians, relative to the pose at creation
  float upperLimit = 0.5f;   // radians
};

enum class TriggerEventType { Enter, Exit };

// One pair of overlapping colliders of which at least `first` is a trigger. The caller
// delivers it to both sides. Both ids were alive when the step produced the event; a
// callback that destroys one of them makes it stale for the later deliveries.
struct TriggerEvent {
  TriggerEventType type = TriggerEventType::Enter;
  ColliderId first;
  ColliderId second;
  uint64_t firstUserValue = 0;
  uint64_t secondUserValue = 0;
};

// Whether a query meets trigger colliders.
enum class QueryTriggers { UseGlobal, Ignore, Collide };

struct RaycastHit {
  ColliderId collider;
  uint64_t userValue = 0;
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};
  float distance = 0.0f;
};

// A dynamic body whose pose the last step changed, for the caller to copy to its transform.
struct MovedBody {
  BodyId body;
  uint64_t userValue = 0;
  Pose pose;
};

}  // namespace engine
