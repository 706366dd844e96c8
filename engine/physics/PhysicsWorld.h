#pragma once
// The physics world over Bullet: rigid bodies, colliders (solid or trigger), ragdoll
// joints, layers, trigger contacts and ray casts, all reached through checked ids.
//
// Every call that takes an id ignores a stale or null one and answers with a neutral
// value (false, zero, the identity pose); nothing here crashes on an old handle.
//
// One fixed step: the caller moves kinematic bodies and standalone colliders by pose,
// calls Step, copies MovedBodies() to its transforms and delivers the trigger events.
//
// A collider either stands alone (static, or moved by SetColliderPose) or is attached
// to a body and moves with it. The solid colliders of a body make up its shape; its
// centre of mass is their volume centroid. Contacts of a body's solid colliders with
// other objects are filtered by the union of their layers; ray casts and trigger
// contacts respect each collider's own layer.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/physics/LayerTable.h"
#include "engine/physics/PhysicsTypes.h"

namespace engine {

class PhysicsWorld {
 public:
  PhysicsWorld();
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // ---- Simulation -------------------------------------------------------------------
  // Advances by one fixed step (seconds), then compares the trigger overlaps with those
  // of the previous step: Enter for each new pair, Exit for each pair that ended
  // (also because a collider was disabled or its layers stopped interacting). A pair
  // whose collider is destroyed ends silently, so no event carries a dead id. Exits
  // come before enters. A step of 0 or less does nothing and reports nothing. The list
  // is valid until the next Step.
  const std::vector<TriggerEvent>& Step(float fixedDt);
  // Dynamic bodies whose pose the last Step changed (awake ones, and the ones that fell
  // asleep in it). Valid until the next Step.
  const std::vector<MovedBody>& MovedBodies() const;

  glm::vec3 Gravity() const;
  void SetGravity(const glm::vec3& gravity);  // wakes every dynamic body

  // ---- Layers -----------------------------------------------------------------------
  const LayerTable& Layers() const;
  void SetLayerCollision(int a, int b, bool interact);
  // Replaces the matrix from content (LayerTable's form). On an error the table
  // is unchanged, the error (naming the field) is logged and returned, and false.
  bool LoadLayerMatrix(const nlohmann::json& data, std::string* error = nullptr);

  // ---- Bodies -----------------------------------------------------------------------
  BodyId CreateBody(const BodyDef& def);
  // Removes the body and its joints. Its colliders stay alive where they are, standing
  // alone as static colliders (destroy them too to take them out of the world).
  void DestroyBody(BodyId body);
  bool IsAlive(BodyId body) const;

  // The pose of the body's origin. Setting it teleports: a kinematic body gets no
  // velocity from the move; a dynamic one keeps its velocity.
  Pose BodyPose(BodyId body) const;
  void SetBodyPose(BodyId body, const Pose& pose);
  bool IsKinematic(BodyId body) const;
  void SetKinematic(BodyId body, bool kinematic);  // to dynamic: starts at rest, awake
  float Mass(BodyId body) const;
  void SetMass(BodyId body, float mass);
  bool UsesGravity(BodyId body) const;
  void SetUseGravity(BodyId body, bool useGravity);
  // A disabled body (and everything attached to it) is out of the simulation and of
  // every query, keeping its pose; its joints wait until both sides are enabled (and
  // until one side is dynamic: two kinematic bodies have nothing for a joint to do).
  bool IsBodyEnabled(BodyId body) const;
  void SetBodyEnabled(BodyId body, bool enabled);
  uint64_t BodyUserValue(BodyId body) const;

  // Dynamic bodies only; kinematic ones ignore these and report zero velocity.
  void AddImpulse(BodyId body, const glm::vec3& impulse);  // N*s at the centre of mass
  glm::vec3 LinearVelocity(BodyId body) const;             // m/s of the centre of mass
  void SetLinearVelocity(BodyId body, const glm::vec3& velocity);
  glm::vec3 AngularVelocity(BodyId body) const;  // rad/s, world axes
  void SetAngularVelocity(BodyId body, const glm::vec3& velocity);
  bool IsSleeping(BodyId body) const;
  void WakeUp(BodyId body);
  void Sleep(BodyId body);

  // ---- Colliders --------------------------------------------------------------------
  // Refused (null id) when `def.body` is given but stale. An invalid layer is logged
  // and read as Default.
  ColliderId CreateCollider(const ColliderDef& def);
  void DestroyCollider(ColliderId collider);
  // Makes ready what creating a collider like `def` will take (its record, its shape,
  // room in its body's lists), so that creating it later in play takes nothing from
  // the heap: a ragdoll's limbs are made when their character falls. Nothing is
  // created and no id changes; the room is kept until a collider takes it. Colliders
  // of the same shape and size share one Bullet shape either way.
  void ReserveCollider(const ColliderDef& def);
  // Every collider's id has an index below this, and so does the next one's while
  // room is kept for it (ReserveCollider).
  size_t ColliderSlotBound() const;
  bool IsAlive(ColliderId collider) const;

  bool IsColliderEnabled(ColliderId collider) const;
  void SetColliderEnabled(ColliderId collider, bool enabled);
  bool IsTrigger(ColliderId collider) const;
  void SetTrigger(ColliderId collider, bool isTrigger);
  int ColliderLayer(ColliderId collider) const;
  void SetColliderLayer(ColliderId collider, int layer);
  ShapeDef ColliderShape(ColliderId collider) const;
  void SetColliderShape(ColliderId collider, const ShapeDef& shape);
  uint64_t ColliderUserValue(ColliderId collider) const;

  // World pose of the collider's owner (the shape's centre offset comes on top).
  // Setting it on an attached collider moves it relative to its body.
  Pose ColliderPose(ColliderId collider) const;
  void SetColliderPose(ColliderId collider, const Pose& pose);
  BodyId ColliderBody(ColliderId collider) const;
  // Attaches to `body` at `localPose` (relative to the body's origin); from a stale
  // body, nothing changes. Detach leaves the collider standing alone where it is.
  void AttachCollider(ColliderId collider, BodyId body, const Pose& localPose);
  void DetachCollider(ColliderId collider);

  // ---- Joints -----------------------------------------------------------------------
  // The anchor and axes are read in A's frame at the bodies' current poses; B's side is
  // derived so the joint starts relaxed. The joined bodies do not collide with each
  // other. Refused (null id) when a body is stale, or A and B are the same.
  JointId CreateConeTwistJoint(const ConeTwistJointDef& def);
  JointId CreateHingeJoint(const HingeJointDef& def);
  void DestroyJoint(JointId joint);
  bool IsAlive(JointId joint) const;
  // How many joints have gone so far, by DestroyJoint or with a body: it stands still
  // while every joint made stays.
  uint64_t JointsGone() const;

  // ---- Queries ----------------------------------------------------------------------
  // The nearest collider along the ray within maxDistance (metres) whose layer is in
  // `layerMask`. Colliders that contain the origin are not hit. The direction need not
  // be unit length; a zero one hits nothing.
  std::optional<RaycastHit> Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                    uint32_t layerMask = PhysicsLayer::DefaultRaycastMask,
                                    QueryTriggers triggers = QueryTriggers::UseGlobal) const;
  // What QueryTriggers::UseGlobal means; true by default.
  bool QueriesHitTriggers() const;
  void SetQueriesHitTriggers(bool hit);

  size_t BodyCount() const;
  size_t ColliderCount() const;
  size_t JointCount() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
};

}  // namespace engine
