// Trigger contacts: enter and exit once per pair, for kinematic and static movers,
// through disabling, removal, layer changes and the layer matrix.
#include <functional>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/physics/PhysicsWorld.h"
#include "tests/support/CaseNames.h"

namespace engine {
namespace {

constexpr float kDt = 1.0f / 60.0f;

Pose At(float x, float y = 0.0f, float z = 0.0f) { return {glm::vec3(x, y, z)}; }

class PhysicsTrigger : public ::testing::Test {
 protected:
  // A 4 m trigger box at the origin, like a sniper's zone.
  void SetUp() override {
    _zone = _world.CreateCollider(
        {.shape = ShapeDef::Box({4, 4, 4}), .isTrigger = true, .layer = PhysicsLayer::Trigger, .userValue = 100});
  }

  // A crowd member: a kinematic body carrying a capsule (radius 0.5, height 2).
  struct Runner {
    BodyId body;
    ColliderId collider;
  };
  Runner MakeRunner(float x, int layer = PhysicsLayer::Player) {
    Runner r;
    r.body = _world.CreateBody({.pose = At(x), .isKinematic = true});
    r.collider =
        _world.CreateCollider({.shape = ShapeDef::Capsule(0.5f, 2.0f), .layer = layer, .userValue = 7, .body = r.body});
    return r;
  }

  // Steps once and keeps what it reported, checking no event names a dead collider.
  std::vector<TriggerEvent> Step() {
    auto events = _world.Step(kDt);
    for (const auto& e : events) {
      EXPECT_TRUE(_world.IsAlive(e.first));
      EXPECT_TRUE(_world.IsAlive(e.second));
      EXPECT_TRUE(_world.IsTrigger(e.first));
      _all.push_back(e);
    }
    return events;
  }

  static bool Is(const std::vector<TriggerEvent>& events, TriggerEventType type, ColliderId a, ColliderId b) {
    return events.size() == 1 && events[0].type == type &&
           ((events[0].first == a && events[0].second == b) || (events[0].first == b && events[0].second == a));
  }

  PhysicsWorld _world;
  ColliderId _zone;
  std::vector<TriggerEvent> _all;
};

struct Crossing {
  const char* name;
  float direction;  // +1: from -x to +x
  bool standalone;  // moved as a standalone collider by pose instead of a kinematic body
};

class PhysicsTriggerCrossing : public PhysicsTrigger, public ::testing::WithParamInterface<Crossing> {};

TEST_P(PhysicsTriggerCrossing, EntersOnceAndExitsOnce) {
  const float dir = GetParam().direction;
  // Positions -6.05 + 0.2 k (mirrored backward): the capsule (reach 0.5) overlaps the
  // box (half 2) while |x| < 2.5, and no position sits within 0.05 of that edge.
  auto xAt = [&](int k) { return dir * (-6.05f + 0.2f * k); };
  Runner runner;
  if (GetParam().standalone) {
    runner.collider = _world.CreateCollider(
        {.shape = ShapeDef::Capsule(0.5f, 2.0f), .layer = PhysicsLayer::Player, .pose = At(xAt(0))});
  } else {
    runner = MakeRunner(xAt(0));
  }
  int enteredAt = -1;
  int exitedAt = -1;
  for (int k = 0; k <= 60; ++k) {
    if (GetParam().standalone)
      _world.SetColliderPose(runner.collider, At(xAt(k)));
    else
      _world.SetBodyPose(runner.body, At(xAt(k)));
    const auto events = Step();
    if (events.empty()) continue;
    ASSERT_EQ(events.size(), 1u) << "step " << k;
    if (events[0].type == TriggerEventType::Enter) {
      EXPECT_EQ(enteredAt, -1) << "entered twice";
      enteredAt = k;
    } else {
      EXPECT_EQ(exitedAt, -1) << "exited twice";
      exitedAt = k;
    }
    EXPECT_EQ(events[0].first, _zone);
    EXPECT_EQ(events[0].second, runner.collider);
    EXPECT_EQ(events[0].firstUserValue, 100u);
  }
  // Both directions cross the same span: overlapping while |x| < 2.5.
  for (int k : {enteredAt - 1, exitedAt}) EXPECT_GE(std::abs(xAt(k)), 2.5f) << k;
  for (int k : {enteredAt, exitedAt - 1}) EXPECT_LT(std::abs(xAt(k)), 2.5f) << k;
  EXPECT_LT(enteredAt, exitedAt);
}

using testing_support::PrintTo;

INSTANTIATE_TEST_SUITE_P(Movers, PhysicsTriggerCrossing,
                         ::testing::Values(Crossing{"KinematicBodyForward", 1.0f, false},
                                           Crossing{"KinematicBodyBackward", -1.0f, false},
                                           Crossing{"StandaloneForward", 1.0f, true},
                                           Crossing{"StandaloneBackward", -1.0f, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTrigger, ColliderSwitchedOffInsideExitsThenEntersWhenOn) {
  const Runner runner = MakeRunner(0.0f);
  EXPECT_TRUE(Is(Step(), TriggerEventType::Enter, _zone, runner.collider));
  EXPECT_TRUE(Step().empty());

  _world.SetColliderEnabled(runner.collider, false);
  EXPECT_TRUE(Is(Step(), TriggerEventType::Exit, _zone, runner.collider));
  EXPECT_TRUE(Step().empty());

  _world.SetColliderEnabled(runner.collider, true);
  EXPECT_TRUE(Is(Step(), TriggerEventType::Enter, _zone, runner.collider));

  // Off and on again between two steps: the overlap never ended.
  _world.SetColliderEnabled(runner.collider, false);
  _world.SetColliderEnabled(runner.collider, true);
  EXPECT_TRUE(Step().empty());

  // Switching the trigger itself off ends the pair the same way.
  _world.SetColliderEnabled(_zone, false);
  EXPECT_TRUE(Is(Step(), TriggerEventType::Exit, _zone, runner.collider));
}

TEST_F(PhysicsTrigger, DisabledBodyTakesItsCollidersOut) {
  const Runner runner = MakeRunner(0.0f);
  Step();
  _world.SetBodyEnabled(runner.body, false);
  EXPECT_TRUE(Is(Step(), TriggerEventType::Exit, _zone, runner.collider));
  _world.SetBodyEnabled(runner.body, true);
  EXPECT_TRUE(Is(Step(), TriggerEventType::Enter, _zone, runner.collider));
}

TEST_F(PhysicsTrigger, RemovalInsideReportsNothingWithADeadId) {
  // Body and collider go together (the object is destroyed).
  const Runner gone = MakeRunner(0.0f);
  ASSERT_EQ(Step().size(), 1u);
  _world.DestroyBody(gone.body);
  _world.DestroyCollider(gone.collider);
  EXPECT_TRUE(Step().empty());

  // Only the body goes: its collider stays where it was, still inside, until it moves.
  const Runner stays = MakeRunner(0.0f);
  ASSERT_EQ(Step().size(), 1u);
  _world.DestroyBody(stays.body);
  EXPECT_TRUE(_world.IsAlive(stays.collider));
  EXPECT_TRUE(_world.ColliderBody(stays.collider).IsNull());
  EXPECT_TRUE(Step().empty());
  _world.SetColliderPose(stays.collider, At(10.0f));
  EXPECT_TRUE(Is(Step(), TriggerEventType::Exit, _zone, stays.collider));

  // A collider destroyed inside whose slot a new collider takes at once: the newcomer
  // outside gets neither the old pair's exit nor an enter.
  const Runner reused = MakeRunner(0.0f);
  ASSERT_EQ(Step().size(), 1u);
  _world.DestroyCollider(reused.collider);
  const ColliderId newcomer = _world.CreateCollider({.shape = ShapeDef::Sphere(0.5f), .pose = At(20.0f)});
  EXPECT_EQ(newcomer.index, reused.collider.index);
  EXPECT_TRUE(Step().empty());

  // The trigger itself destroyed with a collider inside.
  const Runner last = MakeRunner(0.0f);
  _world.SetColliderPose(stays.collider, At(0.0f));
  EXPECT_EQ(Step().size(), 2u);
  _world.DestroyCollider(_zone);
  EXPECT_TRUE(Step().empty());
  (void)last;
}

TEST_F(PhysicsTrigger, LayerMatrixDecidesWhoTriggers) {
  const Runner player = MakeRunner(-10.0f, PhysicsLayer::Player);
  const Runner enemy = MakeRunner(10.0f, PhysicsLayer::Enemy);
  // Loaded after the colliders exist: they must follow the new matrix.
  ASSERT_TRUE(_world.LoadLayerMatrix(nlohmann::json::parse(R"({"ignore": [["Player", "Trigger"]]})")));

  _world.SetBodyPose(player.body, At(0.0f));
  _world.SetBodyPose(enemy.body, At(0.5f));
  EXPECT_TRUE(Is(Step(), TriggerEventType::Enter, _zone, enemy.collider));

  // Changing the layer inside ends the pair; changing it back starts it again.
  _world.SetColliderLayer(enemy.collider, PhysicsLayer::Player);
  EXPECT_TRUE(Is(Step(), TriggerEventType::Exit, _zone, enemy.collider));
  _world.SetLayerCollision(PhysicsLayer::Player, PhysicsLayer::Trigger, true);
  const auto both = Step();
  EXPECT_EQ(both.size(), 2u);
  for (const auto& e : both) EXPECT_EQ(e.type, TriggerEventType::Enter);
}

// Steps in which nothing moves report nothing, however many there are; each kind of
// change after them is still seen, in the step that follows it.
struct QuietChange {
  const char* name;
  std::function<void(PhysicsWorld&, ColliderId zone, ColliderId outside, BodyId carrier)> change;
};

class PhysicsTriggerAfterQuiet : public PhysicsTrigger, public ::testing::WithParamInterface<QuietChange> {};

TEST_P(PhysicsTriggerAfterQuiet, SeesTheChange) {
  // A standalone sphere just outside the zone and an empty kinematic body beside it.
  const ColliderId outside =
      _world.CreateCollider({.shape = ShapeDef::Sphere(0.5f), .layer = PhysicsLayer::Player, .pose = At(3.0f)});
  const BodyId carrier = _world.CreateBody({.pose = At(3.0f), .isKinematic = true});
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(Step().empty());
  GetParam().change(_world, _zone, outside, carrier);
  EXPECT_TRUE(Is(Step(), TriggerEventType::Enter, _zone, outside));
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(Step().empty());
  _world.SetColliderPose(outside, At(30.0f));
  EXPECT_TRUE(Is(Step(), TriggerEventType::Exit, _zone, outside));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, PhysicsTriggerAfterQuiet,
    ::testing::Values(QuietChange{"ColliderMoved", [](PhysicsWorld& w, ColliderId, ColliderId c,
                                                      BodyId) { w.SetColliderPose(c, At(1.0f)); }},
                      QuietChange{"ZoneMoved", [](PhysicsWorld& w, ColliderId zone, ColliderId,
                                                  BodyId) { w.SetColliderPose(zone, At(1.0f)); }},
                      QuietChange{"ColliderGrown", [](PhysicsWorld& w, ColliderId, ColliderId c,
                                                      BodyId) { w.SetColliderShape(c, ShapeDef::Sphere(1.5f)); }},
                      QuietChange{"AttachedToABodyThatMoves",
                                  [](PhysicsWorld& w, ColliderId, ColliderId c, BodyId body) {
                                    w.AttachCollider(c, body, Pose{});
                                    w.SetBodyPose(body, At(0.0f));
                                  }},
                      QuietChange{"LayersMadeToMeet",
                                  [](PhysicsWorld& w, ColliderId, ColliderId c, BodyId) {
                                    w.SetLayerCollision(PhysicsLayer::Player, PhysicsLayer::Trigger, false);
                                    w.SetColliderPose(c, At(1.0f));
                                    w.Step(kDt);  // moved in, but ignored by the zone
                                    w.SetLayerCollision(PhysicsLayer::Player, PhysicsLayer::Trigger, true);
                                  }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTrigger, TwoTriggersMakeOnePair) {
  const ColliderId other =
      _world.CreateCollider({.shape = ShapeDef::Sphere(1.0f), .isTrigger = true, .pose = At(2.5f)});
  const auto events = Step();
  ASSERT_TRUE(Is(events, TriggerEventType::Enter, _zone, other));
  EXPECT_LT(events[0].first.Key(), events[0].second.Key());
}

TEST_F(PhysicsTrigger, NamesTheChildColliderOfABodyThatTouches) {
  const BodyId body = _world.CreateBody({.pose = At(-3.0f), .isKinematic = true});
  const ColliderId left = _world.CreateCollider({.shape = ShapeDef::Sphere(0.5f), .body = body, .pose = At(-3.0f)});
  const ColliderId right = _world.CreateCollider({.shape = ShapeDef::Sphere(0.5f), .body = body, .pose = At(3.0f)});
  EXPECT_TRUE(Is(Step(), TriggerEventType::Enter, _zone, right));
  _world.SetBodyPose(body, At(3.0f));
  const auto events = Step();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].type, TriggerEventType::Exit);
  EXPECT_EQ(events[0].second, right);
  EXPECT_EQ(events[1].type, TriggerEventType::Enter);
  EXPECT_EQ(events[1].second, left);
}

TEST_F(PhysicsTrigger, TriggersNeverPushAndFollowTheirBody) {
  // A dynamic ball falls through the zone onto a floor below it.
  _world.CreateCollider({.shape = ShapeDef::Box({20, 1, 20}), .pose = At(0.0f, -6.5f)});
  const BodyId ball = _world.CreateBody({.pose = At(0.0f, 5.0f), .userValue = 55});
  const ColliderId solid = _world.CreateCollider({.shape = ShapeDef::Sphere(0.5f), .body = ball});
  // A trigger carried by the ball, wider than it: it must report the floor first.
  const ColliderId halo = _world.CreateCollider({.shape = ShapeDef::Sphere(1.0f), .isTrigger = true, .body = ball});
  bool sawBallEnter = false, sawBallExit = false, haloTouchedFloor = false;
  for (int i = 0; i < 240; ++i) {
    for (const auto& e : Step()) {
      if (e.second == solid && e.type == TriggerEventType::Enter) sawBallEnter = true;
      if (e.second == solid && e.type == TriggerEventType::Exit) sawBallExit = true;
      if (e.first == halo && e.second != _zone && e.type == TriggerEventType::Enter) haloTouchedFloor = true;
    }
  }
  EXPECT_TRUE(sawBallEnter);
  EXPECT_TRUE(sawBallExit);
  EXPECT_TRUE(haloTouchedFloor);
  // Rests on the floor (top at -6), not on the trigger's bottom (-2).
  EXPECT_NEAR(_world.BodyPose(ball).position.y, -5.5f, 0.05f);
}

}  // namespace
}  // namespace engine
