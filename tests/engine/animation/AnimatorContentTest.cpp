// The game's authored animators: they load, they offer the names the game code uses,
// and their clips keep the figure on its feet.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/glm.hpp>

#include "engine/animation/AnimationAssets.h"
#include "engine/animation/AnimatorInstance.h"
#include "engine/core/Resources.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Root of the content these tests read; a change to an animator or clip below it can fail a test
// here with no change in code.
const fs::path kContent = STAMPEDE_SOURCE_CONTENT_DIR;

// Lists the folder's own .json files without their extension and does not descend into subfolders.
// Directory order is unspecified, so the names are sorted to keep runs and their messages in the
// same order. A folder that does not exist makes the iterator throw.
std::vector<std::string> JsonStems(const fs::path& folder) {
  std::vector<std::string> stems;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.is_regular_file() && entry.path().extension() == ".json") stems.push_back(entry.path().stem().string());
  }
  std::sort(stems.begin(), stems.end());
  return stems;
}

// Finds the lowest Y that the bones' boxes reach in a pose, by moving the eight corners of each
// box into model space. With feetOnly set, the two lower legs stand in for the feet and the other
// bones are skipped.
float LowestCorner(const RigPose& pose, bool feetOnly) {
  auto model = ComputeModelTransforms(pose);
  float low = 1e9f;
  for (int b = 0; b < HumanoidRig::BoneCount; ++b) {
    if (feetOnly && b != HumanoidRig::LowerLegL && b != HumanoidRig::LowerLegR) continue;
    const BoneDef& bone = HumanoidRig::GetBone(b);
    for (int c = 0; c < 8; ++c) {
      // The three low bits of c pick the side on X, Y and Z: c = 5 is binary 101 and gives (1, -1,
      // 1). Half the box size times these signs reaches that corner from the box's centre.
      glm::vec3 sign((c & 1) ? 1.f : -1.f, (c & 2) ? 1.f : -1.f, (c & 4) ? 1.f : -1.f);
      low = std::min(
          low, (model[static_cast<std::size_t>(b)] * glm::vec4(bone.boxOffset + sign * bone.boxSize * 0.5f, 1.f)).y);
    }
  }
  return low;
}

// Returns the widest angle, in degrees, between matching bones of two poses; bone offsets are not
// compared.
float LargestBoneAngle(const RigPose& a, const RigPose& b) {
  float largest = 0.0f;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // The dot product of two unit quaternions is the cosine of half the angle between them: 90
    // degrees apart gives 0.707, whose acos is 45, doubled to 90. The absolute value is needed
    // because q and -q are the same rotation, and the cap at 1 because rounding just above it
    // would make acos return NaN.
    float d = std::abs(glm::dot(a[i].rotation, b[i].rotation));
    largest = std::max(largest, glm::degrees(2.0f * std::acos(std::min(d, 1.0f))));
  }
  return largest;
}

// GoogleTest builds a new fixture, and so a new store, for each test. The constructor sets the
// content root and registers the loaders before a test body asks for a resource.
class AnimatorContent : public ::testing::Test {
 protected:
  AnimatorContent() {
    _store.SetRoots({kContent});
    RegisterAnimationLoaders(_store);
  }

  // Turns a loader's exception into a recorded failure and a null result, so one broken file does
  // not stop a loop over the others. Callers must check for null before using the controller.
  std::shared_ptr<const AnimatorController> Load(const std::string& path) {
    try {
      return _store.Load<AnimatorController>(path);
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
      return nullptr;
    }
  }
  std::shared_ptr<const AnimationClip> Clip(const std::string& name) {
    try {
      return _store.Load<AnimationClip>(std::string(kAnimationClipFolder) + "/" + name);
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
      return nullptr;
    }
  }

  ResourceStore _store;
};

TEST_F(AnimatorContent, EveryControllerAndClipLoads) {
  std::vector<std::string> controllers = JsonStems(kContent / "Animators");
  // A minimum count keeps the loop below from passing on an empty folder.
  EXPECT_GE(controllers.size(), 3u);
  for (const std::string& name : controllers) EXPECT_TRUE(Load("Animators/" + name));
  for (const std::string& name : JsonStems(kContent / kAnimationClipFolder)) EXPECT_TRUE(Clip(name));
}

TEST_F(AnimatorContent, ControllersOfferTheNamesTheGameUses) {
  using T = AnimatorParameterType;
  struct Row {
    const char* path;
    std::vector<std::pair<const char*, T>> parameters;
    std::vector<const char*> states;
  };
  // Parameters are matched by name and type together, which is why the enemy can list "Fight"
  // twice, as a trigger and as a float.
  const Row rows[] = {
      {"Animators/Player", {{"BlendMove", T::Float}, {"Fight", T::Bool}, {"Victory", T::Trigger}}, {"Victory"}},
      {"Animators/Enemy", {{"Fight", T::Trigger}, {"Fight", T::Float}}, {"Idle_1", "Idle_2", "Idle_3", "Idle_4"}},
      {"Animators/Doll", {{"Turn", T::Trigger}}, {}},
  };
  for (const Row& row : rows) {
    auto controller = Load(row.path);
    // Load has already recorded the failure, so the row is skipped and the remaining controllers
    // are still checked.
    if (!controller) continue;
    for (auto [name, type] : row.parameters) {
      EXPECT_GE(controller->FindParameter(name, type), 0) << row.path << " lacks " << name;
    }
    for (const char* state : row.states) EXPECT_GE(controller->FindState(state), 0) << row.path << " lacks " << state;
  }
}

TEST_F(AnimatorContent, PlayerRunsWithBlendMoveFightsOnTheFlagAndCelebrates) {
  auto controller = Load("Animators/Player");
  ASSERT_TRUE(controller);
  AnimatorInstance animator(controller);
  RigPose idle = animator.Evaluate();
  animator.SetFloat("BlendMove", 1.2f);  // speed 0.15 x 8, a couple of seconds into a run
  animator.Update(0.15f);
  EXPECT_GT(LargestBoneAngle(idle, animator.Evaluate()), 30.0f) << "running swings the limbs";

  animator.SetBool("Fight", true);
  // Twelve frames are 0.2 s and the twenty below about 0.33 s. The current state keeps the old
  // name until a crossfade ends, so these spans must cover the authored transitions; lengthening
  // one in the content can fail this test.
  for (int i = 0; i < 12; ++i) animator.Update(1.0f / 60.0f);
  EXPECT_EQ(animator.CurrentStateName(), "Fight");
  animator.SetBool("Fight", false);
  for (int i = 0; i < 20; ++i) animator.Update(1.0f / 60.0f);
  EXPECT_EQ(animator.CurrentStateName(), "Locomotion");

  // Two members that start their dance at different points look different, and keep dancing.
  AnimatorInstance other(controller);
  animator.SetUpdateMode(AnimatorUpdateMode::UnscaledTime);
  // The last argument is a normalized time, so the two animators start 0.4 and 0.9 of the way
  // through the same state.
  animator.Play("Victory", 0, 0.4f);
  other.Play("Victory", 0, 0.9f);
  EXPECT_GT(LargestBoneAngle(animator.Evaluate(), other.Evaluate()), 10.0f);
  RigPose before = animator.Evaluate();
  // Ten seconds of frames show that Victory does not leave by itself. If that were a whole number
  // of loops the pose would match the starting one, and the further 0.25 s below moves it on.
  for (int i = 0; i < 600; ++i) animator.Update(1.0f / 60.0f);
  EXPECT_EQ(animator.CurrentStateName(), "Victory");
  animator.Update(0.25f);
  EXPECT_GT(LargestBoneAngle(before, animator.Evaluate()), 5.0f);
}

// Runs once from each of the four idle variants, with a new animator each time so that no state or
// trigger carries over.
TEST_F(AnimatorContent, EnemyStrikesOnFightAndReturnsToIdle) {
  auto controller = Load("Animators/Enemy");
  ASSERT_TRUE(controller);
  for (int n = 1; n <= 4; ++n) {
    AnimatorInstance animator(controller);
    std::string idle = "Idle_" + std::to_string(n);
    animator.Play(idle);
    animator.SetSpeed(1.5f);
    animator.Update(0.5f);
    EXPECT_EQ(animator.CurrentStateName(), idle);
    animator.SetTrigger("Fight");
    // Writes the float that shares the trigger's name; the trigger must stay set for the strike to
    // begin.
    animator.SetFloat("Fight", 0.0f);
    animator.Update(1.0f / 60.0f);
    // One frame in, the crossfade is still running, so the strike shows as the next state and not
    // yet as the current one.
    EXPECT_EQ(animator.NextStateName(), "Fight");
    // 120 frames are 2 s, or 3 s of playback at speed 1.5, which must cover both the strike and
    // the way back. The return goes to "Idle", not to the numbered variant it started from.
    for (int i = 0; i < 120; ++i) animator.Update(1.0f / 60.0f);
    EXPECT_EQ(animator.CurrentStateName(), "Idle");
    EXPECT_FALSE(animator.IsTriggerSet("Fight"));
  }
}

TEST_F(AnimatorContent, DollTurnsOnceOnItsTrigger) {
  auto controller = Load("Animators/Doll");
  ASSERT_TRUE(controller);
  AnimatorInstance animator(controller);
  animator.SetTrigger("Turn");
  animator.Update(1.0f / 60.0f);
  EXPECT_EQ(animator.NextStateName(), "Turn");
  // After about 1 s the turn must be over, and after another the doll must still rest in Idle,
  // which would fail if the trigger had not been used up.
  for (int i = 0; i < 60; ++i) animator.Update(1.0f / 60.0f);
  EXPECT_NE(animator.CurrentStateName(), "Turn");
  for (int i = 0; i < 60; ++i) animator.Update(1.0f / 60.0f);
  EXPECT_EQ(animator.CurrentStateName(), "Idle") << "a fired trigger does not turn it again";
}

TEST_F(AnimatorContent, ClipsKeepTheFigureOnItsFeet) {
  // Clips in which a foot stays on the ground throughout (no jump or stride flight).
  const std::vector<std::string> standing = {"Idle", "Idle_1", "Idle_2", "Idle_3", "Idle_4", "Punch", "Kick"};
  for (const std::string& name : JsonStems(kContent / kAnimationClipFolder)) {
    auto clip = Clip(name);
    ASSERT_TRUE(clip) << name;
    bool mustStand = std::find(standing.begin(), standing.end(), name) != standing.end();
    // Takes 61 evenly spaced samples including both ends of the clip. The body may dip at most
    // 0.01 below the ground at Y = 0, and in standing clips the lower of the two legs must also
    // come within 0.01 of it.
    for (int i = 0; i <= 60; ++i) {
      RigPose pose = clip->Sample(clip->Length() * static_cast<float>(i) / 60.0f);
      EXPECT_GT(LowestCorner(pose, false), -0.01f) << name << " sinks into the ground at sample " << i;
      if (mustStand) {
        EXPECT_LT(LowestCorner(pose, true), 0.01f) << name << " floats at sample " << i;
      }
    }
  }
}

// Compares the six pairs among the four idles by their opening pose; at least one bone must differ
// by more than 25 degrees.
TEST_F(AnimatorContent, TheFourIdlesAreVisiblyDifferent) {
  std::vector<std::shared_ptr<const AnimationClip>> idles;
  for (int n = 1; n <= 4; ++n) idles.push_back(Clip("Idle_" + std::to_string(n)));
  for (std::size_t a = 0; a < idles.size(); ++a) {
    for (std::size_t b = a + 1; b < idles.size(); ++b) {
      ASSERT_TRUE(idles[a] && idles[b]);
      EXPECT_GT(LargestBoneAngle(idles[a]->Sample(0.0f), idles[b]->Sample(0.0f)), 25.0f)
          << idles[a]->Name() << " and " << idles[b]->Name() << " look alike";
    }
  }
}

}  // namespace
}  // namespace engine
