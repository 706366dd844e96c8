/*
 * Drives the doll from its real template with a running traffic light and checks which way its
 * body faces after each colour change. The light raises a change, the doll's animator takes a
 * trigger from it, and the animation system turns the body over the following frames. A probe
 * subscribed to the same light tells the tests when a change has come, so the frame counts after
 * it measure the turn. The remaining cases cover a paused clock, a fight that switches the doll
 * off, and the doll's destruction.
 */
#include "game/light/DollAnimator.h"

#include <glm/geometric.hpp>

#include "engine/animation/AnimationSystem.h"
#include "engine/animation/Animator.h"
#include "engine/render/RenderComponents.h"
#include "tests/game/light/LightTestSupport.h"

using namespace testing_support;
using namespace light_test;

namespace {

// Subscribes only while enabled. In the fight test it is created after the doll, so it stands
// behind the doll among the listeners and shows whether dispatch gets past the doll's removal.
struct FightProbe : engine::Component {
  ENGINE_COMPONENT(FightProbe)
  int fights = 0;
  void OnEnable() override { EventManager::AddListener(CustomEventType::Fight, this, &FightProbe::OnFight); }
  void OnDisable() override { EventManager::RemoveListener(CustomEventType::Fight, this, &FightProbe::OnFight); }
  void OnFight(const EventPayload*) { ++fights; }
};

// The level's doll from its template, turned by a real light with one-second phases.
class DollAnimatorTest : public EngineTest {
 protected:
  // Component types are registered before the template is instantiated, since the template names
  // them. The names in the Find chain must match the template's hierarchy, because each result is
  // dereferenced at once.
  DollAnimatorTest() {
    engine->Resources().SetRoots({content.Path(), STAMPEDE_SOURCE_CONTENT_DIR});
    engine::RegisterRenderComponents(engine->Registry());
    engine::RegisterAnimationComponents(engine->Registry());
    engine->Registry().Register<Enemy::DollAnimator>();
    engine->Add<engine::AnimationSystem>();

    auto* level = engine->CreateGameObject("Level");
    level->AddComponent<EventManager>();
    light = level->AddComponent<TrafficLights>();
    light->Initialize(1, 1, 1, 1);
    auto tpl = engine->Resources().Load<engine::Template>("Prefabs/Doll");
    doll = engine->Instantiate(*tpl, glm::vec3(0, 0, 120), glm::identity<glm::quat>());
    dollAnimator = doll->GetComponent<Enemy::DollAnimator>();
    body = &doll->transform().Find("Stand")->Find("Top")->Find("Body")->gameObject();
    animator = body->GetComponent<engine::Animator>();
  }
  glm::vec3 Facing() const { return body->transform().Forward(); }
  // Checks the next state too, because while the animator is still blending into the turn, Turn is
  // not yet the current state.
  bool InTurn() {
    auto* a = animator->Instance();
    return a->CurrentStateName() == "Turn" || a->NextStateName() == "Turn";
  }
  // Runs until the light has changed `n` more times; false if it never does.
  bool RunUntilChanges(ColorProbe& probe, size_t n) {
    // Counts from the changes already recorded and steps one frame at a time, so it returns in the
    // very frame of the change. The cap of 600 frames is ten seconds, ample for one-second phases.
    size_t target = probe.changes.size() + n;
    for (int i = 0; i < 600 && probe.changes.size() < target; ++i) Frames(1);
    return probe.changes.size() == target;
  }

  TrafficLights* light;
  engine::GameObject* doll;
  Enemy::DollAnimator* dollAnimator;
  engine::GameObject* body;
  engine::Animator* animator;
};

TEST_F(DollAnimatorTest, TheTemplateIsTheScaledRigWithAFaceOnItsFrontOnly) {
  Frames(1);
  ASSERT_NE(dollAnimator, nullptr);
  ASSERT_NE(animator, nullptr);
  EXPECT_TRUE(animator->HasController());
  for (int bone = 0; bone < engine::HumanoidRig::BoneCount; ++bone) {
    engine::Transform* t = animator->Bone(bone);
    ASSERT_NE(t, nullptr) << engine::HumanoidRig::GetBone(bone).name;
    EXPECT_NE(t->gameObject().GetComponent<engine::MeshRenderer>(), nullptr) << t->gameObject().Name();
  }
  EXPECT_GT(body->transform().LossyScale().y, 3.f) << "a giant, readable from the start line";
  std::vector<engine::MeshRenderer*> renderers;
  doll->GetComponentsInChildren(renderers);
  int faces = 0;
  for (auto* r : renderers)
    if (r->HasFace()) {
      ++faces;
      EXPECT_TRUE(r->transform().IsChildOf(*animator->Bone(engine::HumanoidRig::Head)));
    }
  EXPECT_EQ(faces, 1) << "eyes painted on one side of the head only";
}

TEST_F(DollAnimatorTest, RedTurnsTheDollToWatchWithinHalfASecondAndGreenTurnsItBack) {
  auto* probe = engine->CreateGameObject("Probe")->AddComponent<ColorProbe>();
  light->StartWork();
  ASSERT_TRUE(RunUntilChanges(*probe, 1));
  ASSERT_EQ(probe->changes.back().color, Color::GREEN);
  // 50 frames are about 0.83 s: longer than the half-second turn, yet short of the one-second
  // phase, so red has not come.
  Frames(50);
  EXPECT_NEAR(glm::dot(Facing(), glm::vec3(0, 0, 1)), 1.f, 1e-4f) << "green: faces away, down the course";

  // Something left the body off its stand: the turn puts it back.
  body->transform().SetLocalPosition(glm::vec3(0.3f, 0, -0.2f));
  EXPECT_FALSE(InTurn()) << "the green turn has played out";
  ASSERT_TRUE(RunUntilChanges(*probe, 1));
  ASSERT_EQ(probe->changes.back().color, Color::RED);
  // The animation step of the same frame took the trigger.
  EXPECT_TRUE(InTurn());
  EXPECT_FALSE(animator->Instance()->IsTriggerSet("Turn")) << "the trigger fired once and was used up";
  Frames(1);
  EXPECT_EQ(body->transform().LocalPosition(), glm::vec3(0));
  Frames(13);
  glm::vec3 midway = Facing();
  // 14 frames, about 0.23 s, after the change. A z below 0.9 in size means the body is at least
  // some 26 degrees away from both end poses.
  EXPECT_LT(std::abs(midway.z), 0.9f) << "still turning a quarter of a second in";
  Frames(16);  // 30 frames: 0.5 s since the change
  EXPECT_NEAR(glm::dot(Facing(), glm::vec3(0, 0, -1)), 1.f, 1e-4f) << "red: faces the crowd";
  EXPECT_NEAR(Facing().y, 0.f, 1e-5f) << "a turn about the vertical axis only";

  ASSERT_TRUE(RunUntilChanges(*probe, 1));
  ASSERT_EQ(probe->changes.back().color, Color::GREEN);
  Frames(30);
  EXPECT_NEAR(glm::dot(Facing(), glm::vec3(0, 0, 1)), 1.f, 1e-4f);
}

TEST_F(DollAnimatorTest, TheTurnWaitsWhileTheGameIsPaused) {
  auto* probe = engine->CreateGameObject("Probe")->AddComponent<ColorProbe>();
  light->StartWork();
  ASSERT_TRUE(RunUntilChanges(*probe, 2));
  // A tenth of a second into the red turn, so the pose compared below is one in motion.
  Frames(6);
  glm::vec3 before = Facing();
  engine::Time::SetTimeScale(0);
  Frames(120);
  EXPECT_NEAR(glm::distance(Facing(), before), 0.f, 1e-6f);
  engine::Time::SetTimeScale(1);
  Frames(30);
  EXPECT_NEAR(glm::dot(Facing(), glm::vec3(0, 0, -1)), 1.f, 1e-4f);
}

TEST_F(DollAnimatorTest, AfterAFightTheDollNoLongerTurnsAndLaterListenersStillHearTheFight) {
  auto* probe = engine->CreateGameObject("Probe")->AddComponent<ColorProbe>();
  auto* later = engine->CreateGameObject("Later")->AddComponent<FightProbe>();
  light->StartWork();
  ASSERT_TRUE(RunUntilChanges(*probe, 1));
  Frames(50);  // the green turn has played out

  EventManager::TriggerEvent(CustomEventType::Fight);
  EXPECT_FALSE(dollAnimator->Enabled());
  EXPECT_EQ(later->fights, 1) << "the doll removing itself mid-dispatch does not stop the others";
  glm::quat pose = body->transform().Rotation();
  // Green is already 50 frames old, so red comes about 10 frames in and green about 70. The next
  // red would need about 130, which leaves three recorded changes in all.
  for (int i = 0; i < 120; ++i) {  // red, then green again
    Frames(1);
    ASSERT_FALSE(InTurn()) << "frame " << i;
  }
  EXPECT_EQ(probe->changes.size(), 3u);
  EXPECT_EQ(body->transform().Rotation(), pose);

  EventManager::TriggerEvent(CustomEventType::Fight);
  EXPECT_EQ(later->fights, 2);
}

TEST_F(DollAnimatorTest, ADestroyedDollLeavesNoListenerOnTheLight) {
  // The listener list is static and shared, so the test compares counts instead of expecting zero.
  // The frame after Destroy lets the removal take effect.
  size_t before = TrafficLights::OnColorChanged.Count();
  engine->Destroy(doll);
  Frames(1);
  EXPECT_EQ(TrafficLights::OnColorChanged.Count(), before - 1);
}

}  // namespace
