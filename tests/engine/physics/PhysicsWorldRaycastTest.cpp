// Ray casts: nearest hit first, layer masks, the ray-ignoring layer and triggers.
#include <gtest/gtest.h>

#include "engine/physics/PhysicsWorld.h"

namespace engine {
namespace {

constexpr glm::vec3 kForward(0.0f, 0.0f, 1.0f);

uint32_t Bit(int layer) { return 1u << layer; }

class PhysicsRaycast : public ::testing::Test {
 protected:
  // Unit boxes along +z, each on its own layer, farthest created first so that
  // creation order cannot stand in for distance.
  void SetUp() override {
    _player = Box(15.0f, PhysicsLayer::Player);
    _enemy = Box(10.0f, PhysicsLayer::Enemy);
    _wall = Box(5.0f, PhysicsLayer::Default);
  }

  ColliderId Box(float z, int layer, bool trigger = false) {
    return _world.CreateCollider({.shape = ShapeDef::Box({1, 1, 1}),
                                  .isTrigger = trigger,
                                  .layer = layer,
                                  .userValue = static_cast<uint64_t>(z),
                                  .pose = {glm::vec3(0, 0, z)}});
  }

  std::optional<RaycastHit> Cast(uint32_t mask = PhysicsLayer::DefaultRaycastMask,
                                 QueryTriggers triggers = QueryTriggers::UseGlobal) {
    return _world.Raycast(glm::vec3(0.0f), kForward, 1000.0f, mask, triggers);
  }

  PhysicsWorld _world;
  ColliderId _player, _enemy, _wall;
};

TEST_F(PhysicsRaycast, NearestHitWithPointNormalAndDistance) {
  const auto hit = Cast();
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, _wall);
  EXPECT_EQ(hit->userValue, 5u);
  EXPECT_NEAR(hit->distance, 4.5f, 1e-3f);
  EXPECT_NEAR(hit->point.z, 4.5f, 1e-3f);
  EXPECT_NEAR(hit->normal.z, -1.0f, 1e-3f);

  // The direction's length does not matter.
  const auto scaled = _world.Raycast(glm::vec3(0.0f), kForward * 7.0f, 1000.0f);
  ASSERT_TRUE(scaled);
  EXPECT_NEAR(scaled->distance, 4.5f, 1e-3f);
}

TEST_F(PhysicsRaycast, MaskPicksTheNearestOfItsLayers) {
  struct Row {
    uint32_t mask;
    float expectZ;  // 0: no hit
  };
  for (const Row& row :
       {Row{Bit(PhysicsLayer::Enemy) | Bit(PhysicsLayer::Player), 10.0f}, Row{Bit(PhysicsLayer::Player), 15.0f},
        Row{Bit(PhysicsLayer::Trigger), 0.0f}, Row{0u, 0.0f}, Row{PhysicsLayer::AllLayers, 5.0f}}) {
    const auto hit = Cast(row.mask);
    if (row.expectZ == 0.0f) {
      EXPECT_FALSE(hit) << std::hex << row.mask;
    } else {
      ASSERT_TRUE(hit) << std::hex << row.mask;
      EXPECT_EQ(hit->userValue, static_cast<uint64_t>(row.expectZ)) << std::hex << row.mask;
    }
  }
}

TEST_F(PhysicsRaycast, DefaultMaskLeavesOutIgnoreRaycast) {
  const ColliderId ghost = Box(2.0f, PhysicsLayer::IgnoreRaycast);
  EXPECT_EQ(Cast()->collider, _wall);
  EXPECT_EQ(Cast(PhysicsLayer::AllLayers)->collider, ghost);
}

TEST_F(PhysicsRaycast, TriggersFollowTheGlobalSettingUnlessAsked) {
  const ColliderId zone = Box(2.0f, PhysicsLayer::Trigger, /*trigger=*/true);
  ASSERT_TRUE(_world.QueriesHitTriggers());
  struct Row {
    bool global;
    QueryTriggers ask;
    bool hitsZone;
  };
  for (const Row& row : {Row{true, QueryTriggers::UseGlobal, true}, Row{false, QueryTriggers::UseGlobal, false},
                         Row{false, QueryTriggers::Collide, true}, Row{true, QueryTriggers::Ignore, false}}) {
    _world.SetQueriesHitTriggers(row.global);
    const auto hit = Cast(PhysicsLayer::DefaultRaycastMask, row.ask);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, row.hitsZone ? zone : _wall) << row.global << " " << static_cast<int>(row.ask);
  }
}

TEST_F(PhysicsRaycast, SkipsWhatItCannotOrShouldNotReach) {
  // Too short, no direction, nothing in the way.
  EXPECT_FALSE(_world.Raycast(glm::vec3(0.0f), kForward, 4.0f));
  EXPECT_FALSE(_world.Raycast(glm::vec3(0.0f), glm::vec3(0.0f), 100.0f));
  EXPECT_FALSE(_world.Raycast(glm::vec3(0.0f), -kForward, 100.0f));
  EXPECT_FALSE(_world.Raycast(glm::vec3(0.0f), kForward, 0.0f));
  // An endless ray still finds the wall.
  EXPECT_TRUE(_world.Raycast(glm::vec3(0.0f), kForward, std::numeric_limits<float>::infinity()));

  // A disabled collider is not there; one that holds the origin is not hit.
  _world.SetColliderEnabled(_wall, false);
  EXPECT_EQ(Cast()->collider, _enemy);
  const auto fromInside = _world.Raycast(glm::vec3(0, 0, 10), kForward, 100.0f);
  ASSERT_TRUE(fromInside);
  EXPECT_EQ(fromInside->collider, _player);
}

TEST_F(PhysicsRaycast, FindsTheRightColliderOfABody) {
  // One body, two colliders in line; the nearer one on a layer the mask leaves out.
  const BodyId body = _world.CreateBody({.pose = {glm::vec3(0, 0, 2)}, .isKinematic = true});
  const ColliderId nearPart =
      _world.CreateCollider({.shape = ShapeDef::Sphere(0.25f), .layer = PhysicsLayer::Enemy, .body = body});
  const ColliderId farPart = _world.CreateCollider(
      {.shape = ShapeDef::Sphere(0.25f), .layer = PhysicsLayer::Player, .body = body, .pose = {glm::vec3(0, 0, 1)}});
  EXPECT_EQ(Cast()->collider, nearPart);
  const auto hit = Cast(Bit(PhysicsLayer::Player));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, farPart);
  EXPECT_NEAR(hit->distance, 2.75f, 1e-2f);

  // The body moved by pose is seen at its new place at once.
  _world.SetBodyPose(body, {glm::vec3(0, 5, 2)});
  EXPECT_EQ(Cast()->collider, _wall);
}

}  // namespace
}  // namespace engine
