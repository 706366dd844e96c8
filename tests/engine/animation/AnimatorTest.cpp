// The Animator component in a running engine: it poses the bone objects after
// LateUpdate, on the clock its update mode names, and holds the pose when off.
#include "engine/animation/Animator.h"

#include <cmath>
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <glm/glm.hpp>

#include "engine/animation/AnimationSystem.h"
#include "engine/core/Time.h"
#include "tests/support/EngineFixture.h"

namespace engine {
namespace {

using testing_support::EngineTest;

// Records the head's yaw as LateUpdate sees it: the pose of the frame before.
class HeadWatcher : public Component {
  ENGINE_COMPONENT(HeadWatcher)
 public:
  Transform* head = nullptr;
  float seen = 0.0f;
  void LateUpdate() override { seen = Yaw(*head); }
  static float Yaw(const Transform& t) {
    glm::vec3 f = t.LocalRotation() * glm::vec3(0, 0, 1);
    return glm::degrees(std::atan2(f.x, f.z));
  }
};

// The head turns 0 -> 90 degrees over 1 s and back (looping, 2 s); a "Spin" state
// holds it at -90 with the arm lifted by an offset.
constexpr const char* kTurnClip = R"({"length": 2, "tracks": {"Head": {"rotation": [[0, 0, 0, 0], [1, 0, 90, 0]]}}})";
constexpr const char* kSpinClip =
    R"({"tracks": {"Head": {"rotation": [[0, 0, -90, 0]]}, "UpperArm.L": {"offset": [[0, 0, 0.1, 0]]}}})";
constexpr const char* kController = R"({
  "parameters": [{"name": "Spin", "type": "trigger"}],
  "defaultState": "Turn",
  "states": [{"name": "Turn", "clip": "Turn"}, {"name": "Spin", "clip": "Spin"}],
  "transitions": [{"from": "Any", "to": "Spin", "conditions": [{"parameter": "Spin", "mode": "trigger"}]}]
})";

// A character with the rig's bones nested as the rig nests them.
constexpr const char* kCharacter = R"({
  "name": "Figure",
  "components": [{"type": "Animator", "controller": {"asset": "Animators/Turner"}, "speed": 1}],
  "children": [{"name": "Hips", "children": [{"name": "Spine", "children": [
      {"name": "Head"}, {"name": "UpperArm.L", "children": [{"name": "LowerArm.L"}]}]}]}]
})";

class AnimatorTest : public EngineTest {
 protected:
  AnimatorTest() {
    engine->Add<engine::AnimationSystem>();
    RegisterAnimationComponents(engine->Registry());
    engine->Registry().Register<HeadWatcher>();
    content.Write("Animators/Clips/Turn.json", kTurnClip);
    content.Write("Animators/Clips/Spin.json", kSpinClip);
    content.Write("Animators/Turner.json", kController);
  }
  GameObject* Spawn(const std::string& json = kCharacter) {
    GameObject* go = engine->Instantiate(*TemplateFrom("Prefabs/Figure", json));
    animator = go->GetComponent<Animator>();
    head = go->transform().Find("Hips")->Find("Spine")->Find("Head");
    return go;
  }
  float HeadYaw() const { return HeadWatcher::Yaw(*head); }

  Animator* animator = nullptr;
  Transform* head = nullptr;
};

TEST_F(AnimatorTest, PosesTheBonesAfterLateUpdate) {
  GameObject* go = Spawn();
  auto* watcher = go->AddComponent<HeadWatcher>();
  watcher->head = head;
  Frames(31);  // 0.5 s past the first frame's start
  EXPECT_NEAR(HeadYaw(), 45.0f * 31 / 30, 1.0f);
  EXPECT_LT(watcher->seen, HeadYaw()) << "LateUpdate runs before this frame's pose";

  // Bones keep their rest place in the rig plus the clip's offset.
  animator->SetTrigger("Spin");
  Frames(1);
  Transform* arm = go->transform().Find("Hips")->Find("Spine")->Find("UpperArm.L");
  EXPECT_NEAR(HeadYaw(), -90.0f, 0.01f);
  glm::vec3 expected = HumanoidRig::GetBone(HumanoidRig::UpperArmL).restPosition + glm::vec3(0, 0.1f, 0);
  EXPECT_NEAR(glm::distance(arm->LocalPosition(), expected), 0.0f, 1e-5f);
}

TEST_F(AnimatorTest, UpdateModeChoosesTheClockAndSwitchedOffHoldsThePose) {
  Spawn();
  Frames(15);
  float before = HeadYaw();
  Time::SetTimeScale(0.0f);
  Frames(15);
  EXPECT_FLOAT_EQ(HeadYaw(), before) << "a frozen game clock holds a Normal animator";

  animator->SetUpdateMode(AnimatorUpdateMode::UnscaledTime);
  Frames(15);
  EXPECT_GT(HeadYaw(), before + 10.0f) << "real time moves it on";

  animator->SetEnabled(false);
  float frozen = HeadYaw();
  Frames(30);
  EXPECT_FLOAT_EQ(HeadYaw(), frozen);
}

TEST_F(AnimatorTest, SpeedScalesPlaybackAndDestroyedAnimatorsLeaveTheSystem) {
  Spawn();
  animator->SetSpeed(2.0f);
  Frames(15);  // 0.25 s at double speed
  EXPECT_NEAR(HeadYaw(), 45.0f, 1.0f);

  auto& system = *engine->Get<AnimationSystem>();
  EXPECT_EQ(system.Count(), 1u);
  engine->Destroy(&animator->gameObject());
  Frames(2);
  EXPECT_EQ(system.Count(), 0u);
}

TEST_F(AnimatorTest, ARandomStartPutsCopiesOfACharacterOutOfStep) {
  std::string json = kCharacter;
  json.replace(json.find("\"speed\": 1"), 10, "\"randomStart\": true");
  auto figure = TemplateFrom("Prefabs/RandomFigure", json);
  std::set<float> starts;
  for (int i = 0; i < 4; ++i)
    starts.insert(engine->Instantiate(*figure)->GetComponent<Animator>()->Instance()->CurrentNormalizedTime());
  EXPECT_EQ(starts.size(), 4u);
  EXPECT_EQ(Spawn()->GetComponent<Animator>()->Instance()->CurrentNormalizedTime(), 0.0f) << "off by default";
}

TEST_F(AnimatorTest, AuthoringErrorsNameTheField) {
  struct Row {
    const char* json;
    const char* mentions;
  };
  const Row rows[] = {
      {R"({"components": [{"type": "Animator", "updateMode": "Sometimes"}]})", "updateMode"},
      {R"({"components": [{"type": "Animator", "controller": {"asset": "Animators/None"}}]})", "Animators/None"},
  };
  int index = 0;
  for (const Row& row : rows) {
    try {
      engine->Instantiate(*TemplateFrom("Prefabs/Bad" + std::to_string(index++), row.json));
      ADD_FAILURE() << row.json << " loaded";
    } catch (const ContentError& e) {
      EXPECT_NE(std::string(e.what()).find(row.mentions), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace engine
