// The overlap test behind triggers: exact at the edges of each pair of shapes, and in
// agreement with Bullet's contact test (the narrow phase triggers used to run) over
// many random placements of trigger zones against bodies and standalone colliders.
#include <cmath>
#include <limits>
#include <random>

#include <btBulletCollisionCommon.h>
#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/ShapeOverlap.h"
#include "tests/support/CaseNames.h"

namespace engine {
namespace {

using Core = RoundedShape::Core;

RoundedShape Ball(glm::vec3 at, float radius) { return {.core = Core::Point, .centre = at, .radius = radius}; }

// A segment's core runs along its second axis; the other two play no part.
RoundedShape Rod(glm::vec3 at, glm::vec3 along, float halfLength, float radius) {
  RoundedShape s{.core = Core::Segment, .centre = at, .half = {0, halfLength, 0}, .radius = radius};
  s.axes[1] = glm::normalize(along);
  return s;
}

RoundedShape Block(glm::vec3 at, glm::vec3 half, float margin, glm::quat turn = glm::identity<glm::quat>()) {
  return {.core = Core::Box, .centre = at, .axes = glm::mat3_cast(turn), .half = half, .radius = margin};
}

glm::quat About(float degrees, glm::vec3 axis) { return glm::angleAxis(glm::radians(degrees), axis); }

// A unit cube's edge along z at x = y = 1 and, across it, an edge of a second unit cube
// turned so that the edge runs along (1, -1, 0), `gap` apart between the cores.
RoundedShape Cube(float margin) { return Block({0, 0, 0}, {1, 1, 1}, margin); }
RoundedShape CrossingCube(float gap, float margin) {
  const float along = gap / std::sqrt(2.0f);
  return Block({2 + along, 2 + along, 0}, {1, 1, 1}, margin, About(-45, {0, 0, 1}) * About(45, {1, 0, 0}));
}

struct Pair {
  const char* name;
  RoundedShape a;
  RoundedShape b;
  bool overlap;
};

// Each edge is missed or met by a millimetre.
const float kR2 = std::sqrt(2.0f);
const Pair kPairs[] = {
    {"balls a millimetre apart", Ball({0, 0, 0}, 1), Ball({2.001f, 0, 0}, 1), false},
    {"balls a millimetre deep", Ball({0, 0, 0}, 1), Ball({1.999f, 0, 0}, 1), true},
    {"ball beside a rod's middle", Ball({0.8f, 0, 0}, 0.3f), Rod({0, 0, 0}, {0, 1, 0}, 1, 0.499f), false},
    {"ball on a rod's middle", Ball({0.8f, 0, 0}, 0.3f), Rod({0, 0, 0}, {0, 1, 0}, 1, 0.501f), true},
    {"ball past a rod's end", Ball({0, 1.801f, 0}, 0.3f), Rod({0, 0, 0}, {0, 1, 0}, 1, 0.5f), false},
    {"crossed rods apart", Rod({0, 0, 0}, {1, 0, 0}, 2, 0.5f), Rod({0, 0, 1.001f}, {0, 1, 0}, 2, 0.5f), false},
    {"crossed rods touching", Rod({0, 0, 0}, {1, 0, 0}, 2, 0.5f), Rod({0, 0, 0.999f}, {0, 1, 0}, 2, 0.5f), true},
    {"parallel rods end to end", Rod({0, 0, 0}, {0, 1, 0}, 1, 0.5f), Rod({0, 3.001f, 0}, {0, 1, 0}, 1, 0.5f), false},
    {"zero-length rod is a ball", Rod({0, 0, 0}, {0, 1, 0}, 0, 0.5f), Ball({0, 0.999f, 0}, 0.5f), true},
    {"ball off a face", Ball({2.001f, 0, 0}, 0.5f), Block({0, 0, 0}, {1.46f, 1.46f, 1.46f}, 0.04f), false},
    {"ball on a face", Ball({1.999f, 0, 0}, 0.5f), Block({0, 0, 0}, {1.46f, 1.46f, 1.46f}, 0.04f), true},
    // The margin rounds the corner: a ball where the sharp corner would be is clear.
    {"ball at the rounded corner", Ball({1.505f, 1.505f, 1.505f}, 0.02f),
     Block({0, 0, 0}, {1.46f, 1.46f, 1.46f}, 0.04f), false},
    {"ball into the rounded corner", Ball(glm::vec3(1.46f) + glm::normalize(glm::vec3(1)) * 0.059f, 0.02f),
     Block({0, 0, 0}, {1.46f, 1.46f, 1.46f}, 0.04f), true},
    // The rod's ends are both clear; only its middle passes the box's vertical edge.
    {"rod past an edge", Rod({1.5f + 0.501f / kR2, 0, 1.5f + 0.501f / kR2}, {1, 0, -1}, 3, 0.5f),
     Block({0, 0, 0}, {1.5f, 1, 1.5f}, 0.0f), false},
    {"rod grazing an edge", Rod({1.5f + 0.499f / kR2, 0, 1.5f + 0.499f / kR2}, {1, 0, -1}, 3, 0.5f),
     Block({0, 0, 0}, {1.5f, 1, 1.5f}, 0.0f), true},
    {"rod through a box", Rod({0, 0, 0}, {1, 1, 0}, 5, 0.1f), Block({0, 0, 0}, {0.5f, 0.5f, 0.5f}, 0.04f), true},
    {"boxes face to face apart", Block({0, 0, 0}, {1, 1, 1}, 0.04f), Block({2.081f, 0.5f, 0}, {1, 1, 1}, 0.04f), false},
    {"boxes face to face touching", Block({0, 0, 0}, {1, 1, 1}, 0.04f), Block({2.079f, 0.5f, 0}, {1, 1, 1}, 0.04f),
     true},
    {"edges crossing apart", Cube(0), CrossingCube(0.001f, 0), false},
    {"edges crossing touching", Cube(0), CrossingCube(-0.001f, 0), true},
    {"edges within the margins", Cube(0.0005f), CrossingCube(0.0015f, 0.0005f), false},
    {"edges and margins meeting", Cube(0.001f), CrossingCube(0.0015f, 0.001f), true},
    {"box inside a box", Block({0, 0, 0}, {10, 10, 10}, 0.04f),
     Block({1, 2, 3}, {0.1f, 0.1f, 0.1f}, 0.01f, About(30, {0, 1, 0})), true},
};

class ShapeOverlapEdges : public ::testing::TestWithParam<Pair> {};

using testing_support::PrintTo;

TEST_P(ShapeOverlapEdges, MetOrMissedByAMillimetre) {
  const Pair& p = GetParam();
  EXPECT_EQ(Overlap(p.a, p.b), p.overlap);
  EXPECT_EQ(Overlap(p.b, p.a), p.overlap) << "either order";
}

INSTANTIATE_TEST_SUITE_P(Pairs, ShapeOverlapEdges, ::testing::ValuesIn(kPairs),
                         [](const auto& info) { return testing_support::CaseName(info.param.name); });

// Bullet's own answer: the nearest contact of its contact test, if any is reported.
struct Nearest : btCollisionWorld::ContactResultCallback {
  float distance = std::numeric_limits<float>::infinity();
  btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper*, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    distance = std::min(distance, point.getDistance());
    return 0;
  }
};

std::unique_ptr<btCollisionShape> BulletShape(const ShapeDef& s) {
  switch (s.type) {
    case ShapeType::Box: return std::make_unique<btBoxShape>(btVector3(s.size.x, s.size.y, s.size.z) * 0.5f);
    case ShapeType::Capsule: return std::make_unique<btCapsuleShape>(s.radius, s.height - 2.0f * s.radius);
    case ShapeType::Sphere: return std::make_unique<btSphereShape>(s.radius);
  }
  return nullptr;
}

btTransform BulletPose(const Pose& p) {
  return btTransform(btQuaternion(p.rotation.x, p.rotation.y, p.rotation.z, p.rotation.w),
                     btVector3(p.position.x, p.position.y, p.position.z));
}

TEST(ShapeOverlapAgainstBullet, TriggersAgreeWithTheContactTestOverRandomPlacements) {
  std::mt19937 rng(20261231);
  std::uniform_real_distribution<float> size(0.1f, 3.0f);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  auto randomShape = [&](bool trigger) {
    const int kind = static_cast<int>(rng() % (trigger ? 2 : 3));
    if (kind == 0) return ShapeDef::Box({size(rng), size(rng), size(rng)});
    if (kind == 1) return ShapeDef::Sphere(0.5f * size(rng));
    const float radius = 0.4f * size(rng);
    return ShapeDef::Capsule(radius, 2.0f * radius + size(rng));
  };
  auto randomTurn = [&] {
    return glm::normalize(glm::quat(unit(rng), unit(rng), unit(rng), unit(rng)) + glm::quat(1e-3f, 0, 0, 0));
  };

  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  btDbvtBroadphase broadphase;
  btCollisionWorld oracle(&dispatcher, &broadphase, &config);

  int agreed = 0;
  int near = 0;
  int overlapping = 0;
  constexpr int kCases = 3000;
  for (int i = 0; i < kCases; ++i) {
    const ShapeDef zoneShape = randomShape(true);
    const ShapeDef otherShape = randomShape(false);
    const Pose zonePose{glm::vec3(unit(rng), unit(rng), unit(rng)), randomTurn()};
    const Pose otherPose{zonePose.position + 2.5f * glm::vec3(unit(rng), unit(rng), unit(rng)), randomTurn()};
    const bool onBody = i % 2 == 0;  // half of them ride on a body, as a crowd member's capsule

    PhysicsWorld world;
    const ColliderId zone =
        world.CreateCollider({.shape = zoneShape, .isTrigger = true, .layer = PhysicsLayer::Trigger, .pose = zonePose});
    if (onBody) {
      // The body's origin stands apart from the collider, which it carries at an offset.
      const Pose offset{glm::vec3(0.3f, -0.2f, 0.1f), randomTurn()};
      const btTransform bodyPose = BulletPose(otherPose) * BulletPose(offset).inverse();
      const btQuaternion q = bodyPose.getRotation();
      const BodyId body = world.CreateBody(
          {.pose = {glm::vec3(bodyPose.getOrigin().x(), bodyPose.getOrigin().y(), bodyPose.getOrigin().z()),
                    glm::quat(q.w(), q.x(), q.y(), q.z())},
           .isKinematic = true});
      world.CreateCollider({.shape = otherShape, .layer = PhysicsLayer::Player, .body = body, .pose = offset});
    } else {
      world.CreateCollider({.shape = otherShape, .layer = PhysicsLayer::Player, .pose = otherPose});
    }
    const auto& events = world.Step(1.0f / 60.0f);
    const bool entered = !events.empty() && events[0].first == zone;

    auto zoneBullet = BulletShape(zoneShape);
    auto otherBullet = BulletShape(otherShape);
    btCollisionObject a;
    btCollisionObject b;
    a.setCollisionShape(zoneBullet.get());
    a.setWorldTransform(BulletPose(zonePose));
    b.setCollisionShape(otherBullet.get());
    b.setWorldTransform(BulletPose(otherPose));
    oracle.addCollisionObject(&b);
    Nearest nearest;
    oracle.contactTest(&a, nearest);
    oracle.removeCollisionObject(&b);

    // Within a millimetre of touching, Bullet's iterative answer is not exact.
    if (std::abs(nearest.distance) < 1e-3f) {
      ++near;
      continue;
    }
    const bool expected = nearest.distance <= 0.0f;
    overlapping += expected;
    EXPECT_EQ(entered, expected) << "case " << i << ": Bullet's distance " << nearest.distance;
    agreed += entered == expected;
  }
  // The placements straddle the edge: both answers come up often, few are too near to tell.
  EXPECT_GT(overlapping, kCases / 5);
  EXPECT_LT(overlapping, kCases * 4 / 5);
  EXPECT_LT(near, kCases / 50);
}

}  // namespace
}  // namespace engine
