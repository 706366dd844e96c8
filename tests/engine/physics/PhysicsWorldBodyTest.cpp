// Rigid bodies and joints: gravity, impulses, the kinematic switch, centre of mass,
// a ragdoll that comes to rest, and ids that outlive their objects.
#include <functional>

#include <gtest/gtest.h>

#include "engine/physics/PhysicsWorld.h"

namespace engine {
namespace {

// Sixty steps make one second, so the step counts below read as time: 30 steps are half a second.
constexpr float kDt = 1.0f / 60.0f;

// A pose given by position alone; the rotation keeps its default.
Pose At(float x, float y = 0.0f, float z = 0.0f) { return {glm::vec3(x, y, z)}; }

void StepFor(PhysicsWorld& world, int steps) {
  for (int i = 0; i < steps; ++i) world.Step(kDt);
}

// A static floor whose top is at y = 0.
ColliderId Floor(PhysicsWorld& world) {
  // The box is 1 high and centred at y = -0.5, so it spans -1 to 0. With no .body given, the
  // collider stays where its pose puts it.
  return world.CreateCollider({.shape = ShapeDef::Box({40, 1, 40}), .pose = At(0, -0.5f)});
}

TEST(PhysicsBody, FallsUnderGravityAndReportsItsPose) {
  PhysicsWorld world;
  const BodyId ball = world.CreateBody({.pose = At(0, 100), .userValue = 42});
  world.CreateCollider({.shape = ShapeDef::Sphere(0.5f), .body = ball});
  StepFor(world, 60);
  // Semi-implicit Euler over 60 steps falls 0.5 g t^2 plus one step's worth.
  EXPECT_NEAR(world.BodyPose(ball).position.y, 100.0f - 0.5f * 9.81f * (1.0f + kDt), 0.05f);
  // One second at 9.81 m/s² from rest.
  EXPECT_NEAR(world.LinearVelocity(ball).y, -9.81f, 0.01f);
  // The list covers the latest step only: the ball moved in all 60 steps, yet there is one entry.
  ASSERT_EQ(world.MovedBodies().size(), 1u);
  EXPECT_EQ(world.MovedBodies()[0].body, ball);
  EXPECT_EQ(world.MovedBodies()[0].userValue, 42u);
  EXPECT_EQ(world.MovedBodies()[0].pose.position, world.BodyPose(ball).position);

  world.SetGravity(glm::vec3(0.0f));
  EXPECT_EQ(world.Gravity(), glm::vec3(0.0f));
  const glm::vec3 v = world.LinearVelocity(ball);
  // Without gravity the ball must keep the speed it had, neither gaining nor visibly losing any
  // over half a second.
  StepFor(world, 30);
  EXPECT_NEAR(world.LinearVelocity(ball).y, v.y, 1e-3f);
}

TEST(PhysicsBody, ImpulseChangesVelocityByImpulseOverMass) {
  PhysicsWorld world;
  world.SetGravity(glm::vec3(0.0f));
  const BodyId head = world.CreateBody({.mass = 2.0f});
  world.CreateCollider({.shape = ShapeDef::Sphere(0.2f), .body = head});
  world.AddImpulse(head, glm::vec3(0, 0, -10));
  // The velocity changes at once, before any step: -10 / 2 kg = -5 m/s.
  EXPECT_NEAR(world.LinearVelocity(head).z, -5.0f, 1e-4f);
  world.Step(kDt);
  // One step at -5 m/s covers 5 / 60, about 0.083 m.
  EXPECT_NEAR(world.BodyPose(head).position.z, -5.0f * kDt, 1e-4f);

  // A kinematic body ignores pushes.
  world.SetKinematic(head, true);
  world.AddImpulse(head, glm::vec3(0, 0, -10));
  // Zero rather than the earlier -5: switching to kinematic dropped the old velocity as well, and
  // the second push added none.
  EXPECT_EQ(world.LinearVelocity(head), glm::vec3(0.0f));
}

TEST(PhysicsBody, KinematicHoldsUntilSwitchedToDynamic) {
  PhysicsWorld world;
  const BodyId body = world.CreateBody({.pose = At(0, 10), .isKinematic = true});
  world.CreateCollider({.shape = ShapeDef::Capsule(0.3f, 1.8f), .body = body});
  StepFor(world, 60);
  EXPECT_EQ(world.BodyPose(body).position.y, 10.0f);
  // A kinematic body that nobody moves is not reported, so its owner has nothing to copy back.
  EXPECT_TRUE(world.MovedBodies().empty());

  world.SetKinematic(body, false);
  EXPECT_FALSE(world.IsKinematic(body));
  EXPECT_EQ(world.LinearVelocity(body), glm::vec3(0.0f));  // starts at rest
  StepFor(world, 30);
  // Half a second of free fall is 0.5 * 9.81 * 0.25, about 1.2 m, which puts the body near 8.8.
  EXPECT_LT(world.BodyPose(body).position.y, 9.0f);
}

TEST(PhysicsBody, MassSitsAtTheCollidersNotAtTheOrigin) {
  // A bar hung from the world at its origin, its box reaching out along +x: it swings
  // down only if gravity pulls at the box's centre.
  PhysicsWorld world;
  const BodyId bar = world.CreateBody({.pose = At(0, 5), .angularDamping = 0.0f});
  world.CreateCollider({.shape = ShapeDef::Box({2.0f, 0.2f, 0.2f}, glm::vec3(1, 0, 0)), .body = bar});
  // With no bodyB the hinge ties the bar to the world. Limits are off so that nothing but the
  // pivot restrains the swing.
  ASSERT_FALSE(world.CreateHingeJoint({.bodyA = bar, .axis = {0, 0, 1}, .useLimits = false}).IsNull());
  StepFor(world, 20);
  const Pose pose = world.BodyPose(bar);
  EXPECT_NEAR(pose.position.y, 5.0f, 0.01f);  // the pivot holds
  EXPECT_NEAR(pose.position.x, 0.0f, 0.01f);
  // The box is 2 long and centred 1 from the origin, so its far end is at x = 2 in the bar's own
  // space. It starts level with the pivot at y = 5.
  const glm::vec3 tip = pose.position + pose.rotation * glm::vec3(2, 0, 0);
  EXPECT_LT(tip.y, 4.5f);
}

TEST(PhysicsBody, FastSmallBodyDoesNotPassThroughTheFloor) {
  PhysicsWorld world;
  Floor(world);
  const BodyId pebble = world.CreateBody({.pose = At(0, 3)});
  world.CreateCollider({.shape = ShapeDef::Sphere(0.1f), .body = pebble});
  world.SetLinearVelocity(pebble, glm::vec3(0, -120, 0));  // 2 m per step, the floor is 1 m thick
  // At about 2 m a step the pebble would go from y = 3 to 1 to -1, from above the floor straight
  // to its underside, unless the world checks the path between steps.
  StepFor(world, 60);
  EXPECT_GT(world.BodyPose(pebble).position.y, 0.0f);
}

// A blocky ragdoll: torso, head, two arms, two legs of two parts each. Every body's
// origin sits at the joint it hangs from, like a skeleton's bones.
struct Ragdoll {
  struct Part {
    BodyId body;
    ColliderId collider;
    // Kept so the rest test can tell how high the shape's centre must stay above the floor.
    float radius;
  };
  // In creation order: torso, head, then arm, thigh and shin for each side. The torso and head
  // members are copies, but their ids name the same bodies as the entries here.
  std::vector<Part> parts;
  Part torso, head;

  Ragdoll(PhysicsWorld& world, const glm::vec3& at) {
    // Makes one body with its collider at an origin relative to the doll's position. A joint needs
    // the ids of both bodies, so each limb is made before the joint that hangs it.
    auto limb = [&](glm::vec3 origin, ShapeDef shape, float mass) {
      Part p;
      p.body = world.CreateBody({.pose = {at + origin}, .mass = mass, .isKinematic = true});
      // Alive, the limbs follow the animation: kinematic, colliders off.
      p.collider =
          world.CreateCollider({.shape = shape, .enabled = false, .layer = PhysicsLayer::Player, .body = p.body});
      p.radius = shape.radius;
      parts.push_back(p);
      return p;
    };
    torso = limb({0, 1.0f, 0}, ShapeDef::Capsule(0.15f, 0.7f, {0, 0.35f, 0}), 10.0f);
    head = limb({0, 1.7f, 0}, ShapeDef::Sphere(0.12f, {0, 0.12f, 0}), 2.0f);
    // The anchor is in the torso's space: torso origin 1.0 plus 0.7 gives 1.7, exactly the head's
    // origin. If the two disagreed, the joint would pull the parts together as soon as they turned
    // dynamic.
    world.CreateConeTwistJoint({.bodyA = torso.body,
                                .bodyB = head.body,
                                .anchor = {0, 0.7f, 0},
                                .twistAxis = {0, 1, 0},
                                .swingAxis = {1, 0, 0}});
    // side mirrors the x offsets. Origins and anchors must be changed together: the arm at 1.65
    // matches torso 1.0 plus anchor 0.65.
    for (float side : {-1.0f, 1.0f}) {
      const Part arm = limb({side * 0.3f, 1.65f, 0}, ShapeDef::Capsule(0.06f, 0.5f, {0, -0.25f, 0}), 2.0f);
      world.CreateConeTwistJoint({.bodyA = torso.body,
                                  .bodyB = arm.body,
                                  .anchor = {side * 0.3f, 0.65f, 0},
                                  .twistAxis = {0, -1, 0},
                                  .swingAxis = {1, 0, 0},
                                  .swingSpan1 = 1.2f,
                                  .swingSpan2 = 1.2f,
                                  .twistSpan = 0.5f});
      const Part thigh = limb({side * 0.12f, 1.0f, 0}, ShapeDef::Capsule(0.08f, 0.5f, {0, -0.25f, 0}), 4.0f);
      // Thigh and torso share the height 1.0, so the hip anchor has only a sideways offset. The
      // twist axis points down, along the limb.
      world.CreateConeTwistJoint({.bodyA = torso.body,
                                  .bodyB = thigh.body,
                                  .anchor = {side * 0.12f, 0, 0},
                                  .twistAxis = {0, -1, 0},
                                  .swingAxis = {1, 0, 0},
                                  .swingSpan1 = 0.8f,
                                  .swingSpan2 = 0.8f,
                                  .twistSpan = 0.3f});
      const Part shin = limb({side * 0.12f, 0.5f, 0}, ShapeDef::Capsule(0.07f, 0.5f, {0, -0.25f, 0}), 3.0f);
      // The knee turns about x alone, and limits from -1.5 to 0 radians let it bend one way only.
      // Its anchor, 0.5 below the thigh's origin at 1.0, meets the shin's origin at 0.5.
      world.CreateHingeJoint({.bodyA = thigh.body,
                              .bodyB = shin.body,
                              .anchor = {0, -0.5f, 0},
                              .axis = {1, 0, 0},
                              .lowerLimit = -1.5f,
                              .upperLimit = 0.0f});
    }
  }

  // Death: colliders on, bodies dynamic, a push on the head.
  void Activate(PhysicsWorld& world, const glm::vec3& push) {
    for (const Part& p : parts) {
      world.SetColliderEnabled(p.collider, true);
      world.SetKinematic(p.body, false);
    }
    // The push comes after the loop because a kinematic body ignores impulses; given earlier, it
    // would be lost.
    world.AddImpulse(head.body, push);
  }
};

TEST(PhysicsBody, RagdollFallsAndComesToRestOnTheFloor) {
  PhysicsWorld world;
  Floor(world);
  Ragdoll doll(world, glm::vec3(0, 0.3f, 0));
  // One neck joint plus shoulder, hip and knee on each side: 1 + 2 * 3 = 7.
  EXPECT_EQ(world.JointCount(), 7u);
  StepFor(world, 30);  // kinematic: holds still
  // The torso's origin is 1.0 above the doll's, which sits at 0.3.
  EXPECT_NEAR(world.BodyPose(doll.torso.body).position.y, 1.3f, 1e-5f);

  doll.Activate(world, glm::vec3(0, 0, -6));
  StepFor(world, 8 * 60);

  // Positions after eight seconds, compared with those one second later. Entry i belongs to
  // doll.parts[i].
  std::vector<glm::vec3> settled;
  for (const auto& p : doll.parts) settled.push_back(world.BodyPose(p.body).position);
  StepFor(world, 60);
  for (size_t i = 0; i < doll.parts.size(); ++i) {
    const auto& p = doll.parts[i];
    const Pose pose = world.BodyPose(p.body);
    // Still: neither jitter nor creeping.
    EXPECT_LT(glm::distance(pose.position, settled[i]), 0.002f) << "part " << i;
    EXPECT_LT(glm::length(world.LinearVelocity(p.body)), 0.05f) << "part " << i;
    // Resting on the floor, not sunk into it: every shape's centre stays a radius up.
    const glm::vec3 centre = pose.position + pose.rotation * world.ColliderShape(p.collider).center;
    // The 0.03 allows for the slight overlap a contact solver leaves between resting shapes.
    EXPECT_GT(centre.y, p.radius - 0.03f) << "part " << i;
    // Standing, the torso's centre was at 1.3 + 0.35 = 1.65, so staying below 0.6 means it has
    // gone down.
    EXPECT_LT(centre.y, 0.6f) << "part " << i << " did not fall";
  }
  // The push went toward -z: the head lies behind where the body stood.
  EXPECT_LT(world.BodyPose(doll.head.body).position.z, 0.0f);
}

// A live limb out of the world may have its poses handed to Bullet late; what the
// world then does must be what it does with a limb whose poses take effect at once (one
// carrying a trigger, which Bullet sees at every move). The torso goes dynamic alone, so
// its kinematic partners join the world moving as their animation last moved them.
TEST(PhysicsBody, ALiveLimbMovesAsIfEachPoseWasSetAtOnce) {
  PhysicsWorld held;
  PhysicsWorld seen;
  Ragdoll heldDoll(held, glm::vec3(0));
  Ragdoll seenDoll(seen, glm::vec3(0));
  for (const auto& p : seenDoll.parts)
    seen.CreateCollider({.shape = ShapeDef::Sphere(0.05f), .isTrigger = true, .body = p.body});

  std::vector<glm::vec3> start;
  for (const auto& p : heldDoll.parts) start.push_back(held.BodyPose(p.body).position);
  // The whole doll runs along x and turns, a little more each frame.
  auto animated = [&](size_t part, int frame) {
    const glm::quat turn = glm::angleAxis(0.02f * frame, glm::vec3(0, 1, 0));
    return Pose{turn * start[part] + glm::vec3(0.05f * frame, 0, 0), turn};
  };
  for (int frame = 1; frame <= 20; ++frame) {
    for (size_t i = 0; i < heldDoll.parts.size(); ++i) {
      held.SetBodyPose(heldDoll.parts[i].body, animated(i, frame));
      seen.SetBodyPose(seenDoll.parts[i].body, animated(i, frame));
    }
    // Now and then a pose is read back, which hands it over; the last frames are not.
    if (frame % 5 == 0) {
      for (size_t i = 0; i < heldDoll.parts.size(); ++i) {
        EXPECT_LT(glm::distance(held.BodyPose(heldDoll.parts[i].body).position, animated(i, frame).position), 1e-5f);
      }
    }
    held.Step(kDt);
    seen.Step(kDt);
  }

  held.SetKinematic(heldDoll.torso.body, false);
  seen.SetKinematic(seenDoll.torso.body, false);
  for (int i = 0; i < 3; ++i) {
    held.Step(kDt);
    seen.Step(kDt);
  }
  for (size_t i = 0; i < heldDoll.parts.size(); ++i) {
    const Pose a = held.BodyPose(heldDoll.parts[i].body);
    const Pose b = seen.BodyPose(seenDoll.parts[i].body);
    EXPECT_LT(glm::distance(a.position, b.position), 1e-4f) << "part " << i;
    EXPECT_GT(std::abs(glm::dot(a.rotation, b.rotation)), 1.0f - 1e-6f) << "part " << i;
  }
  EXPECT_LT(glm::distance(held.LinearVelocity(heldDoll.torso.body), seen.LinearVelocity(seenDoll.torso.body)), 1e-3f);
  EXPECT_LT(glm::distance(held.AngularVelocity(heldDoll.torso.body), seen.AngularVelocity(seenDoll.torso.body)), 1e-3f);
}

// Room kept ahead for a ragdoll's colliders changes nothing it does: the same ids, the
// same fall, bit for bit, as a doll whose colliders are made without it.
TEST(PhysicsBody, RoomKeptForCollidersChangesNothing) {
  auto play = [](bool reserve) {
    PhysicsWorld world;
    Floor(world);
    std::vector<BodyId> bodies;
    for (int i = 0; i < 3; ++i) bodies.push_back(world.CreateBody({.pose = At(0.3f * i, 2.0f), .isKinematic = true}));
    const ShapeDef limb = ShapeDef::Box({0.2f, 0.5f, 0.2f}, {0, -0.25f, 0});
    if (reserve)
      for (BodyId b : bodies) world.ReserveCollider({.shape = limb, .enabled = false, .body = b});
    EXPECT_EQ(world.ColliderCount(), 1u);
    StepFor(world, 10);
    std::vector<ColliderId> ids;
    for (BodyId b : bodies) {
      ids.push_back(world.CreateCollider({.shape = limb, .body = b}));
      world.SetKinematic(b, false);
    }
    world.AddImpulse(bodies[0], glm::vec3(0, 0, -2));
    StepFor(world, 90);
    std::vector<glm::vec3> poses;
    for (BodyId b : bodies) poses.push_back(world.BodyPose(b).position);
    return std::pair(ids, poses);
  };
  const auto [plainIds, plainPoses] = play(false);
  const auto [keptIds, keptPoses] = play(true);
  EXPECT_EQ(plainIds, keptIds);
  EXPECT_EQ(plainPoses, keptPoses);
  EXPECT_LT(plainPoses[0].y, 0.5f);  // they fell
}

// Colliders of one size share Bullet's shape: one that is resized gets a shape of its
// own, and one that goes leaves the others theirs.
TEST(PhysicsBody, CollidersOfOneSizeKeepTheirShapeWhenAnotherChangesOrGoes) {
  PhysicsWorld world;
  Floor(world);
  std::vector<BodyId> boxes;
  std::vector<ColliderId> colliders;
  for (int i = 0; i < 3; ++i) {
    boxes.push_back(world.CreateBody({.pose = At(3.0f * i, 0.5f)}));
    colliders.push_back(world.CreateCollider({.shape = ShapeDef::Box({1, 1, 1}), .body = boxes.back()}));
  }
  world.SetColliderShape(colliders[1], ShapeDef::Box({3, 3, 3}));
  world.DestroyCollider(colliders[2]);
  world.CreateCollider({.shape = ShapeDef::Box({1, 1, 1}), .pose = At(20, 0.5f)});  // takes the freed place
  StepFor(world, 60);
  EXPECT_NEAR(world.BodyPose(boxes[0]).position.y, 0.5f, 0.02f);  // still a 1 m box on the floor
  EXPECT_NEAR(world.BodyPose(boxes[1]).position.y, 1.5f, 0.05f);  // pushed up by its 3 m box
  EXPECT_EQ(world.ColliderShape(colliders[0]).size, glm::vec3(1.0f));
}

TEST(PhysicsBody, JointsHoldTheBodiesTogether) {
  PhysicsWorld world;
  Floor(world);
  Ragdoll doll(world, glm::vec3(0, 2.0f, 0));
  doll.Activate(world, glm::vec3(3, 0, -3));
  StepFor(world, 120);
  // The neck anchor, seen from both sides, stays one point.
  const Pose torso = world.BodyPose(doll.torso.body);
  const Pose head = world.BodyPose(doll.head.body);
  // The head's origin is the neck itself, while the torso sees the neck 0.7 along its own up axis,
  // so that offset has to be turned by the torso's rotation first.
  EXPECT_LT(glm::distance(torso.position + torso.rotation * glm::vec3(0, 0.7f, 0), head.position), 0.02f);

  // Destroying a body takes its joints.
  world.DestroyBody(doll.head.body);
  // The head hangs on the neck joint alone, so 7 becomes 6. The steps that follow run the solver
  // with that joint gone.
  EXPECT_EQ(world.JointCount(), 6u);
  StepFor(world, 10);
}

TEST(PhysicsBody, DisabledBodyIsOutOfTheSimulation) {
  PhysicsWorld world;
  const BodyId body = world.CreateBody({.pose = At(0, 10)});
  world.CreateCollider({.shape = ShapeDef::Sphere(0.5f), .body = body});
  world.SetBodyEnabled(body, false);
  StepFor(world, 30);
  EXPECT_EQ(world.BodyPose(body).position.y, 10.0f);
  // The ray goes straight up through the ball, whose underside is at y = 9.5, well within 20.
  // Disabling the body therefore hides its collider from queries too, not just from the
  // simulation.
  EXPECT_FALSE(world.Raycast(glm::vec3(0, 0, 0), glm::vec3(0, 1, 0), 20.0f));
  world.SetBodyEnabled(body, true);
  StepFor(world, 30);
  EXPECT_LT(world.BodyPose(body).position.y, 10.0f);
}

TEST(PhysicsBody, SleepsAtRestAndWakesWhenTold) {
  PhysicsWorld world;
  Floor(world);
  // Half the box's height, so it starts just touching the floor and has no fall to settle from.
  const BodyId box = world.CreateBody({.pose = At(0, 0.5f)});
  world.CreateCollider({.shape = ShapeDef::Box({1, 1, 1}), .body = box});
  // Sleep needs a stretch of rest first; four seconds is ample for a box that starts in place.
  StepFor(world, 4 * 60);
  EXPECT_TRUE(world.IsSleeping(box));
  StepFor(world, 1);
  EXPECT_TRUE(world.MovedBodies().empty());  // asleep: nothing to copy
  // WakeUp and Sleep both take effect at once, with no step in between.
  world.WakeUp(box);
  EXPECT_FALSE(world.IsSleeping(box));
  world.Sleep(box);
  EXPECT_TRUE(world.IsSleeping(box));
}

// Every call on an id whose object is gone does nothing and answers neutrally, even
// after a newer object took the same slot.
TEST(PhysicsBody, StaleIdsAreIgnored) {
  PhysicsWorld world;
  const BodyId oldBody = world.CreateBody({.pose = At(1, 2, 3)});
  const ColliderId oldCollider = world.CreateCollider({.shape = ShapeDef::Sphere(0.5f), .body = oldBody});
  const BodyId other = world.CreateBody({});
  const JointId oldJoint = world.CreateConeTwistJoint({.bodyA = oldBody, .bodyB = other});
  world.DestroyCollider(oldCollider);
  world.DestroyBody(oldBody);
  // Only the body was destroyed by hand; the joint attached to it went along.
  EXPECT_FALSE(world.IsAlive(oldJoint));

  const BodyId body = world.CreateBody({.pose = At(7, 7, 7), .isKinematic = true, .userValue = 9});
  const ColliderId collider = world.CreateCollider({.shape = ShapeDef::Box({1, 1, 1}), .layer = 3, .body = body});
  const JointId joint = world.CreateHingeJoint({.bodyA = body, .bodyB = other});
  // The new objects must land in the old slots, or the stale calls below would prove little. These
  // are ASSERTs for that reason: equal index but unequal id is the very case under test.
  ASSERT_EQ(body.index, oldBody.index);
  ASSERT_EQ(collider.index, oldCollider.index);
  ASSERT_EQ(joint.index, oldJoint.index);
  EXPECT_NE(body, oldBody);
  EXPECT_FALSE(world.IsAlive(oldBody));
  EXPECT_FALSE(world.IsAlive(oldCollider));
  // A default-made id refers to nothing.
  EXPECT_FALSE(world.IsAlive(BodyId{}));

  // Some calls mix a stale id with a live one: attaching the live collider to the old body must
  // not detach it from its own, and creating something on the old body must create nothing.
  const std::vector<std::function<void()>> calls = {
      [&] { world.SetBodyPose(oldBody, At(0, 0, 0)); },
      [&] { world.SetKinematic(oldBody, false); },
      [&] { world.SetMass(oldBody, 5.0f); },
      [&] { world.SetBodyEnabled(oldBody, false); },
      [&] { world.AddImpulse(oldBody, glm::vec3(1)); },
      [&] { world.SetLinearVelocity(oldBody, glm::vec3(1)); },
      [&] { world.SetAngularVelocity(oldBody, glm::vec3(1)); },
      [&] { world.WakeUp(oldBody); },
      [&] { world.Sleep(oldBody); },
      [&] { world.DestroyBody(oldBody); },
      [&] { world.SetColliderEnabled(oldCollider, false); },
      [&] { world.SetTrigger(oldCollider, true); },
      [&] { world.SetColliderLayer(oldCollider, 5); },
      [&] { world.SetColliderShape(oldCollider, ShapeDef::Sphere(3.0f)); },
      [&] { world.SetColliderPose(oldCollider, At(0, 0, 0)); },
      [&] { world.AttachCollider(oldCollider, body, {}); },
      [&] { world.AttachCollider(collider, oldBody, {}); },
      [&] { world.DetachCollider(oldCollider); },
      [&] { world.DestroyCollider(oldCollider); },
      [&] { world.DestroyJoint(oldJoint); },
      [&] { world.CreateCollider({.body = oldBody}); },
      [&] { world.CreateHingeJoint({.bodyA = oldBody, .bodyB = body}); },
      [&] { world.CreateConeTwistJoint({.bodyA = body, .bodyB = oldBody}); },
  };
  for (const auto& call : calls) call();

  // The stale calls used values unlike the live state, such as pose 0 against 7, layer 5 against 3
  // and a sphere against a box, so a call that reached the new object in the slot would show here.
  EXPECT_TRUE(world.IsAlive(body));
  EXPECT_TRUE(world.IsAlive(collider));
  EXPECT_TRUE(world.IsAlive(joint));
  EXPECT_EQ(world.BodyPose(body).position, glm::vec3(7));
  EXPECT_TRUE(world.IsKinematic(body));
  EXPECT_TRUE(world.IsBodyEnabled(body));
  EXPECT_TRUE(world.IsColliderEnabled(collider));
  EXPECT_FALSE(world.IsTrigger(collider));
  EXPECT_EQ(world.ColliderLayer(collider), 3);
  EXPECT_EQ(world.ColliderBody(collider), body);
  EXPECT_EQ(world.ColliderShape(collider).size, glm::vec3(1));
  // The live body and other; the refused creations above added nothing to the three counts.
  EXPECT_EQ(world.BodyCount(), 2u);
  EXPECT_EQ(world.ColliderCount(), 1u);
  EXPECT_EQ(world.JointCount(), 1u);

  // Neutral answers.
  EXPECT_EQ(world.BodyPose(oldBody).position, glm::vec3(0));
  // The body now in that slot carries 9, so 0 shows the answer does not come from it.
  EXPECT_EQ(world.BodyUserValue(oldBody), 0u);
  EXPECT_EQ(world.Mass(oldBody), 0.0f);
  EXPECT_FALSE(world.IsSleeping(oldBody));
  EXPECT_EQ(world.LinearVelocity(oldBody), glm::vec3(0));
  EXPECT_EQ(world.ColliderUserValue(oldCollider), 0u);
  EXPECT_TRUE(world.ColliderBody(oldCollider).IsNull());
  EXPECT_FALSE(world.IsColliderEnabled(oldCollider));
}

TEST(PhysicsBody, BadAuthoredValuesFallBackToSafeOnes) {
  PhysicsWorld world;
  const BodyId body = world.CreateBody({.mass = -3.0f});
  // A mass of zero or less is replaced by 1, both on creation and in SetMass.
  EXPECT_EQ(world.Mass(body), 1.0f);
  world.SetMass(body, 0.0f);
  EXPECT_EQ(world.Mass(body), 1.0f);
  const ColliderId c = world.CreateCollider({.shape = ShapeDef::Box({0, 2, 2}), .layer = 40, .body = body});
  EXPECT_EQ(world.ColliderLayer(c), PhysicsLayer::Default);
  // The zero side is raised to something positive rather than the collider being refused.
  EXPECT_GT(world.ColliderShape(c).size.x, 0.0f);
  world.SetColliderLayer(c, -1);
  EXPECT_EQ(world.ColliderLayer(c), PhysicsLayer::Default);
  // A joint from a body to itself is refused with a null id.
  EXPECT_TRUE(world.CreateHingeJoint({.bodyA = body, .bodyB = body}).IsNull());
  StepFor(world, 10);  // and the world still steps
  // A degenerate mass or shape would typically surface as NaN or infinity in the pose after a few
  // steps.
  EXPECT_TRUE(std::isfinite(world.BodyPose(body).position.y));
}

}  // namespace
}  // namespace engine
