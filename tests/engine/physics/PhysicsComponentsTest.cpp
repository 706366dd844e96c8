// The physics components on scene objects, run through whole engine frames: trigger
// callbacks on both sides, transforms and bodies in step, ray casts through the
// facade, settings from content, and time scale 0.
#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joints.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsRegistration.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "tests/support/EngineFixture.h"

using namespace testing_support;
using engine::BoxCollider;
using engine::CapsuleCollider;
using engine::Collider;
using engine::GameObject;
using engine::Rigidbody;
using engine::SphereCollider;

namespace {

// Records the trigger callbacks its object receives, naming the other object.
class TriggerProbe : public engine::Component {
  ENGINE_COMPONENT(TriggerProbe)
 public:
  static inline CallLog* log = nullptr;
  void OnTriggerEnter(Collider& other) override { Record("enter", other); }
  void OnTriggerExit(Collider& other) override { Record("exit", other); }

 private:
  void Record(const char* what, Collider& other) {
    if (log) log->push_back(gameObject().Name() + " " + what + " " + other.gameObject().Name());
  }
};

class PhysicsComponents : public EngineTest {
 protected:
  PhysicsComponents() {
    engine::RegisterPhysicsComponents(engine->Registry());
    engine->Registry().Register<TriggerProbe>();
    TriggerProbe::log = &calls;
  }
  ~PhysicsComponents() override { TriggerProbe::log = nullptr; }

  // A sniper's zone: a 4 x 4 x 4 trigger box at the origin.
  GameObject* Zone() {
    GameObject* zone = engine->CreateGameObject("Zone");
    zone->SetLayer(engine::Layers::Trigger);
    zone->AddComponent<BoxCollider>()->SetIsTrigger(true);
    zone->GetComponent<BoxCollider>()->SetSize({4, 4, 4});
    zone->AddComponent<TriggerProbe>();
    return zone;
  }
  // A crowd member: a kinematic body with a capsule (radius 0.5, height 2) on its root.
  GameObject* Runner(const glm::vec3& at, const std::string& name = "Runner") {
    GameObject* go = engine->CreateGameObject(name);
    go->SetLayer(engine::Layers::Player);
    go->transform().SetPosition(at);
    auto* capsule = go->AddComponent<CapsuleCollider>();
    capsule->SetRadius(0.5f);
    capsule->SetHeight(2.0f);
    go->AddComponent<Rigidbody>()->SetIsKinematic(true);
    go->AddComponent<TriggerProbe>();
    return go;
  }
};

TEST_F(PhysicsComponents, KinematicCapsuleThroughABoxEntersAndLeavesOnceEachWay) {
  for (float dir : {1.0f, -1.0f}) {
    calls.clear();
    GameObject* zone = Zone();
    GameObject* runner = Runner({dir * -6.05f, 0, 0});
    // 0.2 a frame: overlapping while |x| < 2.5; no position lies within 0.05 of that edge.
    std::vector<float> enteredAt, leftAt;
    for (int k = 0; k <= 60; ++k) {
      const float x = dir * (-6.05f + 0.2f * k);
      runner->transform().SetPosition({x, 0, 0});
      const size_t before = calls.size();
      Frames(1);
      // The frame's physics step sees where the previous frame left the runner.
      for (size_t i = before; i < calls.size(); ++i) {
        if (calls[i] == "Zone enter Runner") enteredAt.push_back(x);
        if (calls[i] == "Zone exit Runner") leftAt.push_back(x);
      }
    }
    ASSERT_EQ(enteredAt.size(), 1u) << dir;
    ASSERT_EQ(leftAt.size(), 1u) << dir;
    // Both sides heard each change once, the zone first (it is the trigger).
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Runner enter Zone"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Runner exit Zone"), 1);
    EXPECT_NEAR(std::abs(enteredAt[0]), 2.45f, 1e-4f);
    EXPECT_NEAR(std::abs(leftAt[0]), 2.55f, 1e-4f);
    engine->DestroyImmediate(zone);
    engine->DestroyImmediate(runner);
  }
}

TEST_F(PhysicsComponents, SwitchedOffOrDeactivatedInsideLeavesOnceAndDestroyedLeavesNothing) {
  Zone();
  GameObject* runner = Runner({0, 0, 0});
  Frames(1);
  EXPECT_EQ(calls, (CallLog{"Zone enter Runner", "Runner enter Zone"}));

  calls.clear();
  runner->GetComponent<CapsuleCollider>()->SetEnabled(false);
  Frames(2);
  // The runner's object is still active, so it hears its own leave too.
  EXPECT_EQ(calls, (CallLog{"Zone exit Runner", "Runner exit Zone"}));

  calls.clear();
  runner->GetComponent<CapsuleCollider>()->SetEnabled(true);
  Frames(1);
  EXPECT_EQ(calls, (CallLog{"Zone enter Runner", "Runner enter Zone"}));

  // A deactivated object hears nothing; the zone hears the leave.
  calls.clear();
  runner->SetActive(false);
  Frames(2);
  EXPECT_EQ(calls, (CallLog{"Zone exit Runner"}));

  // Moved while inactive, then back: it enters where it is now, not where it was.
  calls.clear();
  runner->transform().SetPosition({20, 0, 0});
  runner->SetActive(true);
  Frames(2);
  EXPECT_TRUE(calls.empty());
  runner->transform().SetPosition({0, 0, 0});
  Frames(1);
  EXPECT_EQ(calls.size(), 2u);

  // Destroyed inside: no callback carries a dead collider.
  calls.clear();
  engine->Destroy(runner);
  Frames(3);
  EXPECT_TRUE(calls.empty());
}

// Destroys whatever enters its object's trigger, at once.
class Killer : public engine::Component {
  ENGINE_COMPONENT(Killer)
 public:
  void OnTriggerEnter(Collider& other) override { gameObject().GetEngine().DestroyImmediate(&other.gameObject()); }
};

TEST_F(PhysicsComponents, CallbackThatDestroysTheOtherSideStopsItsDelivery) {
  GameObject* zone = Zone();
  zone->AddComponent<Killer>();
  Runner({0, 0, 0});
  Frames(1);
  // The zone's probe ran before the killer; the runner was gone before its turn.
  EXPECT_EQ(calls, (CallLog{"Zone enter Runner"}));
  EXPECT_EQ(engine->Find("Runner"), nullptr);
  Frames(2);
  EXPECT_EQ(calls.size(), 1u);
}

TEST_F(PhysicsComponents, TimeScaleZeroStepsNothingAndTriggersNothing) {
  Zone();
  GameObject* ball = engine->CreateGameObject("Ball");
  ball->transform().SetPosition({10, 5, 0});
  ball->AddComponent<SphereCollider>();
  ball->AddComponent<Rigidbody>();
  GameObject* runner = Runner({20, 0, 0});
  Frames(1);
  const float y = ball->transform().Position().y;
  EXPECT_LT(y, 5.0f);

  engine::Time::SetTimeScale(0);
  runner->transform().SetPosition({0, 0, 0});
  Frames(30);
  EXPECT_EQ(ball->transform().Position().y, y);
  EXPECT_TRUE(calls.empty());

  engine::Time::SetTimeScale(1);
  Frames(1);
  EXPECT_EQ(calls.size(), 2u);
  EXPECT_LT(ball->transform().Position().y, y);
}

TEST_F(PhysicsComponents, DynamicBodiesMoveTheirTransformsAndKinematicOnesFollowThem) {
  GameObject* floor = engine->CreateGameObject("Floor");
  floor->transform().SetPosition({0, -0.5f, 0});
  floor->AddComponent<BoxCollider>()->SetSize({40, 1, 40});

  // A dynamic box falls onto the floor, and its transform with it.
  GameObject* parent = engine->CreateGameObject("Parent");
  GameObject* box = engine->CreateGameObject("Box", &parent->transform());
  box->transform().SetPosition({0, 3, 0});
  box->AddComponent<BoxCollider>();
  auto* body = box->AddComponent<Rigidbody>();
  body->SetMass(2.0f);
  Frames(180);
  EXPECT_NEAR(box->transform().Position().y, 0.5f, 0.02f);  // resting on the floor
  // Moving the parent from code carries the box along (a teleport), as any child.
  parent->transform().SetPosition({10, 0, 0});
  Frames(60);
  EXPECT_NEAR(box->transform().Position().x, 10.0f, 0.02f);
  EXPECT_NEAR(box->transform().Position().y, 0.5f, 0.02f);

  // Moving a dynamic body's own transform from code teleports it.
  box->transform().SetPosition({5, 2, 0});
  Frames(1);
  EXPECT_NEAR(box->transform().Position().x, 5.0f, 1e-3f);
  EXPECT_LT(box->transform().Position().y, 2.0f);

  // A kinematic pusher moved by its transform shoves the box.
  GameObject* pusher = engine->CreateGameObject("Pusher");
  pusher->transform().SetPosition({3, 0.5f, 0});
  pusher->AddComponent<BoxCollider>();
  pusher->AddComponent<Rigidbody>()->SetIsKinematic(true);
  Frames(120);
  const float boxX = box->transform().Position().x;
  for (int i = 0; i < 60; ++i) {
    pusher->transform().SetPosition(pusher->transform().Position() + glm::vec3(0.05f, 0, 0));
    Frames(1);
  }
  EXPECT_EQ(pusher->transform().Position().y, 0.5f);
  EXPECT_GT(box->transform().Position().x, boxX + 1.0f);

  // An impulse changes the velocity by impulse / mass, and turning kinematic stops it.
  Frames(120);
  body->AddForce({0, 0, 10});
  EXPECT_NEAR(body->Velocity().z, 5.0f, 1e-3f);
  body->SetIsKinematic(true);
  const glm::vec3 held = box->transform().Position();
  Frames(30);
  EXPECT_EQ(box->transform().Position(), held);
}

TEST_F(PhysicsComponents, ScaledObjectsScaleTheirColliders) {
  GameObject* big = engine->CreateGameObject("Big");
  big->transform().SetLocalScale({2, 2, 2});
  big->transform().SetPosition({0, 0, 10});
  big->AddComponent<SphereCollider>()->SetRadius(1.0f);
  auto hit = engine::Physics::Raycast({0, 0, 0}, {0, 0, 1});
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, 8.0f, 1e-3f);
  big->transform().SetLocalScale({1, 1, 1});
  Frames(1);
  hit = engine::Physics::Raycast({0, 0, 0}, {0, 0, 1});
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, 9.0f, 1e-3f);
}

TEST_F(PhysicsComponents, RaycastHonoursMasksTheIgnoringLayerAndTheTriggerSetting) {
  auto wall = [&](const char* name, float z, int layer, bool trigger) {
    GameObject* go = engine->CreateGameObject(name);
    go->SetLayer(layer);
    go->transform().SetPosition({0, 0, z});
    go->AddComponent<BoxCollider>()->SetIsTrigger(trigger);
    return go;
  };
  wall("Hidden", 2, engine::Layers::IgnoreRaycast, false);
  wall("Zone", 4, engine::Layers::Trigger, true);
  wall("Member", 6, engine::Layers::Player, false);
  wall("Post", 8, engine::Layers::Default, false);

  struct Row {
    bool queriesHitTriggers;
    uint32_t mask;
    engine::QueryTriggers ask;
    const char* expected;  // nullptr: nothing hit
  };
  const uint32_t all = engine::PhysicsLayer::AllLayers;
  const uint32_t defaultMask = engine::PhysicsLayer::DefaultRaycastMask;
  const Row rows[] = {
      {true, defaultMask, engine::QueryTriggers::UseGlobal, "Zone"},
      {false, defaultMask, engine::QueryTriggers::UseGlobal, "Member"},
      {false, defaultMask, engine::QueryTriggers::Collide, "Zone"},
      {true, defaultMask, engine::QueryTriggers::Ignore, "Member"},
      {true, all, engine::QueryTriggers::UseGlobal, "Hidden"},
      {false, engine::Layers::Mask({"Default"}), engine::QueryTriggers::UseGlobal, "Post"},
      {false, engine::Layers::Mask({"Enemy"}), engine::QueryTriggers::UseGlobal, nullptr},
  };
  for (const Row& row : rows) {
    engine::Physics::SetQueriesHitTriggers(row.queriesHitTriggers);
    engine::Physics::RaycastHit hit;
    const bool found = engine::Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 1000.0f, row.mask, row.ask);
    if (!row.expected) {
      EXPECT_FALSE(found);
      continue;
    }
    ASSERT_TRUE(found) << row.expected;
    EXPECT_EQ(hit.collider->gameObject().Name(), row.expected);
  }
  // The first hit's point and distance; a length short of everything hits nothing.
  engine::Physics::SetQueriesHitTriggers(false);
  const auto hit = engine::Physics::Raycast({0, 0, 0}, {0, 0, 2}, 100.0f);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, 5.5f, 1e-4f);
  EXPECT_NEAR(hit->point.z, 5.5f, 1e-4f);
  EXPECT_FALSE(engine::Physics::Raycast({0, 0, 0}, {0, 0, 1}, 5.0f));
}

// A joint waits for its bodies without being tried at every step; it is made at the
// step after what it waits for has come: the connected body's object come active, or
// a body of its own again after its first one went (and took the joint with it).
TEST_F(PhysicsComponents, AWaitingJointIsMadeAtTheStepAfterItsBodiesCome) {
  auto& world = engine->Add<engine::PhysicsSystem>().World();
  GameObject* shoulder = engine->CreateGameObject("Shoulder");
  shoulder->SetActive(false);
  auto* shoulderBody = shoulder->AddComponent<Rigidbody>();  // no body while its object sleeps
  GameObject* arm = engine->CreateGameObject("Arm");
  arm->AddComponent<Rigidbody>();
  auto* joint = arm->AddComponent<engine::CharacterJoint>();
  joint->SetConnectedBody(shoulderBody);
  Frames(3);
  EXPECT_FALSE(world.IsAlive(joint->Id()));
  shoulder->SetActive(true);
  Frames(1);
  EXPECT_TRUE(world.IsAlive(joint->Id()));

  engine->Destroy(arm->GetComponent<Rigidbody>());
  Frames(3);
  EXPECT_FALSE(world.IsAlive(joint->Id()));
  arm->AddComponent<Rigidbody>();
  Frames(1);
  EXPECT_TRUE(world.IsAlive(joint->Id()));
}

TEST_F(PhysicsComponents, TemplatesAuthorCollidersBodiesAndJoints) {
  auto tpl = TemplateFrom("Prefabs/Arm", R"({
    "name": "Shoulder", "layer": "Player",
    "transform": { "position": [0, 5, 0] },
    "components": [ { "type": "Rigidbody", "isKinematic": true },
                    { "type": "BoxCollider", "size": [0.3, 0.3, 0.3] } ],
    "children": [ { "name": "Arm", "transform": { "position": [0, -0.2, 0] },
      "components": [ { "type": "CapsuleCollider", "radius": 0.1, "height": 0.6, "center": [0, -0.3, 0],
                        "enabled": false },
                      { "type": "Rigidbody", "mass": 2, "isKinematic": true },
                      { "type": "CharacterJoint", "connectedBody": { "ref": "..:Rigidbody" } } ] } ]
  })");
  GameObject* root = engine->Instantiate(*tpl);
  ASSERT_NE(root->transform().Find("Arm"), nullptr);
  GameObject* arm = &root->transform().Find("Arm")->gameObject();
  auto& world = engine->Add<engine::PhysicsSystem>().World();
  auto* capsule = arm->GetComponent<CapsuleCollider>();
  auto* joint = arm->GetComponent<engine::CharacterJoint>();
  EXPECT_FALSE(capsule->Enabled());
  EXPECT_TRUE(capsule->Id().IsNull());  // never enabled: never made
  EXPECT_TRUE(world.IsAlive(joint->Id()));
  EXPECT_EQ(joint->ConnectedBody(), root->GetComponent<Rigidbody>());
  Frames(30);
  EXPECT_FLOAT_EQ(arm->transform().Position().y, 4.8f);  // both kinematic: it holds

  // The arm goes limp: it swings down from the shoulder, which holds it.
  capsule->SetEnabled(true);
  EXPECT_EQ(capsule->AttachedRigidbody(), arm->GetComponent<Rigidbody>());
  arm->GetComponent<Rigidbody>()->SetIsKinematic(false);
  arm->GetComponent<Rigidbody>()->AddForce({0, 0, 2});
  float widest = 0;
  for (int i = 0; i < 120; ++i) {
    Frames(1);
    const glm::vec3 down = arm->transform().Rotation() * glm::vec3(0, -1, 0);
    widest = std::max(widest, glm::degrees(std::acos(std::clamp(-down.y, -1.0f, 1.0f))));
    EXPECT_LT(glm::distance(arm->transform().Position(), glm::vec3(0, 4.8f, 0)), 0.02f) << "frame " << i;
  }
  // Swung by the push, within the default 40 degree cone.
  EXPECT_GT(widest, 10.0f);
  EXPECT_LT(widest, 45.0f);
}

TEST_F(PhysicsComponents, SettingsComeFromContentAndBadOnesAreReported) {
  content.Write("Physics/PhysicsSettings.json", R"({
    "gravity": [0, -20, 0], "queriesHitTriggers": false,
    "layerCollisionMatrix": { "ignore": [["Player", "Trigger"]] } })");
  auto& physics = engine->Add<engine::PhysicsSystem>();
  EXPECT_EQ(physics.World().Gravity(), glm::vec3(0, -20, 0));
  EXPECT_FALSE(engine::Physics::QueriesHitTriggers());
  EXPECT_TRUE(engine::Physics::GetIgnoreLayerCollision(engine::Layers::Player, engine::Layers::Trigger));

  // The matrix decides: a runner on "Player" no longer wakes the zone.
  Zone();
  Runner({0, 0, 0});
  Frames(2);
  EXPECT_TRUE(calls.empty());

  const std::pair<const char*, const char*> bad[] = {
      {R"({"gravity": [0, -9.81]})", "gravity"},
      {R"({"queriesHitTriggers": "no"})", "queriesHitTriggers"},
      {R"({"layerCollisionMatrix": {"ignore": [["Player", "Nowhere"]]}})", "Nowhere"},
      {R"({"gravity": [0, -9.81, 0], "friction": 1})", "friction"},
  };
  for (const auto& [json, mentions] : bad) {
    std::string error;
    EXPECT_FALSE(physics.ApplySettings(nlohmann::json::parse(json), &error)) << json;
    EXPECT_NE(error.find(mentions), std::string::npos) << error;
  }
  // Nothing of a refused document was applied.
  EXPECT_EQ(physics.World().Gravity(), glm::vec3(0, -20, 0));
  EXPECT_FALSE(engine::Physics::QueriesHitTriggers());
}

TEST(PhysicsSettingsFile, MalformedFileIsAContentErrorNamingIt) {
  TempDir dir;
  dir.Write("Physics/PhysicsSettings.json", R"({"gravity": true})");
  engine::Engine engine;
  engine.Resources().SetRoots({dir.Path()});
  try {
    engine.Add<engine::PhysicsSystem>();
    FAIL() << "expected a content error";
  } catch (const engine::ContentError& e) {
    EXPECT_NE(std::string(e.what()).find("PhysicsSettings.json"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("gravity"), std::string::npos) << e.what();
  }
}

}  // namespace
