#include "engine/animation/AnimationClip.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>
#include <glm/glm.hpp>
#include <nlohmann/json.hpp>
#include "tests/support/CaseNames.h"

namespace engine {
namespace {

// Angle of rotation about +Y in degrees, for a rotation that is a pure yaw.
float YawDegrees(const glm::quat& q) {
  // Turns +Z by the rotation and reads its heading on the XZ plane: a yaw of 90 sends it to (1, 0,
  // 0), and atan2(1, 0) is 90. Results lie between -180 and 180, so a half turn may come out with
  // either sign.
  glm::vec3 forward = q * glm::vec3(0.0f, 0.0f, 1.0f);
  return glm::degrees(std::atan2(forward.x, forward.z));
}

// Text that is not valid JSON throws in json::parse before FromJson runs, so test data must be
// well formed even when its content is wrong. The clip's name comes from the last part of the path
// given here.
std::shared_ptr<const AnimationClip> Parse(const char* text, std::string* error = nullptr) {
  return AnimationClip::FromJson(nlohmann::json::parse(text), "Animators/Clips/Test", error);
}

// Head yaw 0 -> 90 -> 0 over a 1 s loop with keys at 0 and 0.5 only, so the stretch
// from 0.5 to 1 interpolates across the loop's seam; hips bob 0 -> 0.2 in 0.5 s.
constexpr const char* kSwing = R"({
  "length": 1.0,
  "tracks": {
    "Head": { "rotation": [[0, 0, 0, 0], [0.5, 0, 90, 0]] },
    "Hips": { "offset": [[0, 0, 0, 0], [0.5, 0, 0.2, 0]] }
  }
})";

TEST(AnimationClip, ParsesLengthLoopAndName) {
  auto clip = Parse(kSwing);
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->Name(), "Test");
  EXPECT_FLOAT_EQ(clip->Length(), 1.0f);
  // kSwing has no "loop" field, so this pins looping as the default.
  EXPECT_TRUE(clip->IsLooping());
  EXPECT_EQ(clip->Track(HumanoidRig::Head).rotations.size(), 2u);
  // The Spine has no entry in kSwing; asking for its track still works and gives one without keys.
  EXPECT_TRUE(clip->Track(HumanoidRig::Spine).rotations.empty());
}

TEST(AnimationClip, SamplesAtKeysBetweenThemAndAcrossTheLoopSeam) {
  auto clip = Parse(kSwing);
  ASSERT_TRUE(clip);
  struct Row {
    float time;
    float yaw;
    float bob;
  };
  // The clip is 1 s long, so 1.25 wraps to 0.25, -0.25 to 0.75 and 3.5 to 0.5. At 0.75 the head is
  // halfway from the key at 0.5 (90) to the first key seen again at 1.0 (0), which gives 45.
  const Row rows[] = {
      {0.0f, 0.0f, 0.0f},      // first key
      {0.5f, 90.0f, 0.2f},     // second key
      {0.25f, 45.0f, 0.1f},    // halfway: slerp gives half the angle
      {0.125f, 22.5f, 0.05f},  // slerp is uniform in angle
      {0.75f, 45.0f, 0.1f},    // between the last key and the first key of the next loop
      {1.25f, 45.0f, 0.1f},    // wraps past the length
      {-0.25f, 45.0f, 0.1f},   // negative time wraps too
      {3.5f, 90.0f, 0.2f},
  };
  for (const Row& row : rows) {
    RigPose pose = clip->Sample(row.time);
    EXPECT_NEAR(YawDegrees(pose[HumanoidRig::Head].rotation), row.yaw, 1e-3f) << "t=" << row.time;
    EXPECT_NEAR(pose[HumanoidRig::Hips].offset.y, row.bob, 1e-5f) << "t=" << row.time;
    // Untracked bones stay at rest.
    EXPECT_FLOAT_EQ(pose[HumanoidRig::Spine].rotation.w, 1.0f);
    EXPECT_EQ(pose[HumanoidRig::Spine].offset, glm::vec3(0.0f));
  }
}

TEST(AnimationClip, PlayedOnceClampsToItsEnds) {
  auto clip = Parse(R"({"loop": false, "tracks": {"Head": {"rotation": [[0.2, 0, 10, 0], [0.6, 0, 50, 0]]}}})");
  ASSERT_TRUE(clip);
  EXPECT_FLOAT_EQ(clip->Length(), 0.6f);  // defaults to the last key
  struct Row {
    float time;
    float yaw;
  };
  // Before the first key at 0.2 the clip holds 10 degrees, and after the last at 0.6 it holds 50.
  // At 0.4, halfway between, it gives 30.
  const Row rows[] = {{-1.0f, 10.0f}, {0.0f, 10.0f}, {0.2f, 10.0f}, {0.4f, 30.0f}, {0.6f, 50.0f}, {5.0f, 50.0f}};
  for (const Row& row : rows) {
    EXPECT_NEAR(YawDegrees(clip->Sample(row.time)[HumanoidRig::Head].rotation), row.yaw, 1e-3f) << "t=" << row.time;
  }
}

TEST(AnimationClip, SlerpTakesTheShortWayBetweenKeys) {
  // 170 to -170 degrees is 20 degrees apart through 180, not 340 through 0.
  auto clip = Parse(R"({"loop": false, "tracks": {"Head": {"rotation": [[0, 0, 170, 0], [1, 0, -170, 0]]}}})");
  ASSERT_TRUE(clip);
  // The midpoint lies on the seam of atan2, where rounding can yield 180 or -180, so the sign is
  // dropped.
  EXPECT_NEAR(std::abs(YawDegrees(clip->Sample(0.5f)[HumanoidRig::Head].rotation)), 180.0f, 1e-2f);
}

// The length defaults to the last key's time, here 0, and the clip loops by default, so wrapping a
// time must cope with a zero length.
TEST(AnimationClip, SingleKeyAndZeroLengthClipsHoldTheirPose) {
  auto clip = Parse(R"({"tracks": {"Head": {"rotation": [[0, 20, 0, 0]]}}})");
  ASSERT_TRUE(clip);
  EXPECT_FLOAT_EQ(clip->Length(), 0.0f);
  for (float t : {0.0f, 0.3f, -2.0f, 100.0f}) {
    glm::quat q = clip->Sample(t)[HumanoidRig::Head].rotation;
    // This key turns about X, which YawDegrees would read as 0, so the whole rotation angle is
    // measured instead.
    EXPECT_NEAR(glm::degrees(glm::angle(q)), 20.0f, 1e-3f);
  }
}

// Builds the clip through the constructor and SetTrack, with no JSON involved. Half of the 1 s
// length gives half of the 60 degree turn and half of the 1 unit offset.
TEST(AnimationClip, BuiltInCodeSamplesLikeAParsedOne) {
  AnimationClip clip("Nod", 1.0f, false);
  AnimationClip::BoneTrack track;
  track.rotations = {{0.0f, EulerDegreesToQuat({0, 0, 0})}, {1.0f, EulerDegreesToQuat({0, 60, 0})}};
  track.offsets = {{0.0f, glm::vec3(0.0f)}, {1.0f, glm::vec3(0.0f, 0.0f, 1.0f)}};
  clip.SetTrack(HumanoidRig::Head, track);
  RigPose pose = clip.Sample(0.5f);
  EXPECT_NEAR(YawDegrees(pose[HumanoidRig::Head].rotation), 30.0f, 1e-3f);
  EXPECT_NEAR(pose[HumanoidRig::Head].offset.z, 0.5f, 1e-6f);
}

// The clip keeps its last sample for the crowd members that sample it at the same
// time: a new track, or any other time, is sampled afresh.
TEST(AnimationClip, AKeptSampleGivesWayToANewTrackAndAnotherTime) {
  AnimationClip clip("Nod", 1.0f, false);
  AnimationClip::BoneTrack track;
  track.rotations = {{0.0f, EulerDegreesToQuat({0, 0, 0})}, {1.0f, EulerDegreesToQuat({0, 60, 0})}};
  clip.SetTrack(HumanoidRig::Head, track);
  EXPECT_NEAR(YawDegrees(clip.Sample(0.5f)[HumanoidRig::Head].rotation), 30.0f, 1e-3f);
  EXPECT_NEAR(YawDegrees(clip.Sample(0.25f)[HumanoidRig::Head].rotation), 15.0f, 1e-3f);
  EXPECT_NEAR(YawDegrees(clip.Sample(0.25f)[HumanoidRig::Head].rotation), 15.0f, 1e-3f);
  EXPECT_NEAR(YawDegrees(clip.Sample(0.5f)[HumanoidRig::Head].rotation), 30.0f, 1e-3f);
  track.rotations.back().value = EulerDegreesToQuat({0, -60, 0});
  clip.SetTrack(HumanoidRig::Head, track);
  EXPECT_NEAR(YawDegrees(clip.Sample(0.5f)[HumanoidRig::Head].rotation), -30.0f, 1e-3f);
}

// One refused input. The name becomes the suffix of the generated test's name, so it must be
// unique in the list and made of characters GoogleTest accepts there.
struct BadClip {
  const char* name;
  const char* json;
  const char* field;  // the error must name it
};

class AnimationClipBadData : public ::testing::TestWithParam<BadClip> {};

// A refusal is a null clip plus a message. The field is looked up as a substring, so the message
// may say more than the path and the field.
TEST_P(AnimationClipBadData, IsRefusedNamingPathAndField) {
  std::string error;
  EXPECT_FALSE(Parse(GetParam().json, &error));
  EXPECT_NE(error.find("Animators/Clips/Test"), std::string::npos) << error;
  EXPECT_NE(error.find(GetParam().field), std::string::npos) << error;
}

using testing_support::PrintTo;

// Key times must rise strictly: TimesNotRising repeats 0.5, and the error points at the second
// key, index 1. Unknown bones, channels and top-level fields are refused rather than skipped, so a
// typing slip in a clip shows up at load.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnimationClipBadData,
    ::testing::Values(
        BadClip{"NotAnObject", "[1, 2]", "expected an object"}, BadClip{"NoTracks", R"({"length": 1})", "tracks"},
        BadClip{"UnknownBone", R"({"tracks": {"Tail": {"rotation": [[0, 0, 0, 0]]}}})", "tracks.Tail"},
        BadClip{"UnknownChannel", R"({"tracks": {"Head": {"scale": [[0, 1, 1, 1]]}}})", "tracks.Head.scale"},
        BadClip{"KeyTooShort", R"({"tracks": {"Head": {"rotation": [[0, 0, 0]]}}})", "tracks.Head.rotation[0]"},
        BadClip{"KeyNotNumbers", R"({"tracks": {"Head": {"rotation": [[0, "a", 0, 0]]}}})", "tracks.Head.rotation[0]"},
        BadClip{"TimesNotRising", R"({"tracks": {"Head": {"rotation": [[0.5, 0, 0, 0], [0.5, 0, 9, 0]]}}})",
                "tracks.Head.rotation[1]"},
        BadClip{"NegativeTime", R"({"tracks": {"Hips": {"offset": [[-1, 0, 0, 0]]}}})", "tracks.Hips.offset[0]"},
        BadClip{"EmptyKeys", R"({"tracks": {"Hips": {"offset": []}}})", "tracks.Hips.offset"},
        BadClip{"LengthShorterThanKeys", R"({"length": 0.5, "tracks": {"Head": {"rotation": [[1, 0, 0, 0]]}}})",
                "length"},
        BadClip{"LoopNotBool", R"({"loop": 1, "tracks": {}})", "loop"},
        BadClip{"MisspeltField", R"({"lenght": 1, "tracks": {}})", "lenght"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace engine
