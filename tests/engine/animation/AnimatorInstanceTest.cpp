/*
 * Drives an animator through a small controller and checks which state it is in and what pose it
 * gives. Each clip in the fixture turns the head by a known yaw, so one angle from Evaluate shows
 * which clips play, at what time and with what weight. Tests set parameters or triggers, call
 * Update to advance time and take transitions, then read the state names, the times and the pose.
 * Parameter changes reach a blend at the next Evaluate, but transitions wait for an Update that
 * moves time.
 */
#include "engine/animation/AnimatorInstance.h"

#include <cmath>
#include <map>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>
#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

namespace engine {
namespace {

// Reads the heading of the head's turned +Z axis, in degrees from -180 to 180. It gives the angle
// back exactly for pure yaw, which is what the fixture's clips and their blends contain.
float HeadYaw(const RigPose& pose) {
  glm::vec3 forward = pose[HumanoidRig::Head].rotation * glm::vec3(0.0f, 0.0f, 1.0f);
  return glm::degrees(std::atan2(forward.x, forward.z));
}

// Makes a clip that turns the head from one yaw to the other over its length; equal yaws give a
// steady pose that is easy to recognise in a blend.
std::shared_ptr<AnimationClip> HeadYawClip(const char* name, float length, bool loop, float fromYaw, float toYaw) {
  auto clip = std::make_shared<AnimationClip>(name, length, loop);
  AnimationClip::BoneTrack track;
  track.rotations = {{0.0f, EulerDegreesToQuat({0, fromYaw, 0})}};
  // With a zero length both keys would sit at time 0, so just the first is kept.
  if (length > 0.0f) track.rotations.push_back({length, EulerDegreesToQuat({0, toYaw, 0})});
  clip->SetTrack(HumanoidRig::Head, track);
  return clip;
}

// Head yaw tells which clip plays and where: Rest holds 0, Turned holds 90 (2 s
// long), Ramp goes 0 -> 90 over 1 s once, Back holds -90.
constexpr const char* kController = R"({
  "parameters": [
    {"name": "Move", "type": "float", "default": 0.25},
    {"name": "Crouch", "type": "bool"},
    {"name": "Jump", "type": "trigger"},
    {"name": "Jump", "type": "float", "default": 3}
  ],
  "defaultState": "Ground",
  "states": [
    {"name": "Ramp", "clip": "Ramp"},
    {"name": "Ground", "blend": {"parameter": "Move",
        "motions": [{"clip": "Rest", "threshold": 0}, {"clip": "Turned", "threshold": 1}]}},
    {"name": "Jump", "clip": "Turned", "speed": 2},
    {"name": "Crouch", "clip": "Back"}
  ],
  "transitions": [
    {"from": "Any", "to": "Jump", "conditions": [{"parameter": "Jump", "mode": "trigger"}]},
    {"from": "Jump", "to": "Ground", "exitTime": 1},
    {"from": "Ground", "to": "Crouch", "duration": 0.5, "conditions": [{"parameter": "Crouch", "mode": "true"}]},
    {"from": "Crouch", "to": "Ground", "conditions": [{"parameter": "Crouch", "mode": "false"}]},
    {"from": "Ground", "to": "Ramp", "conditions": [{"parameter": "Move", "mode": "greater", "value": 5}]},
    {"from": "Ramp", "to": "Ground", "conditions": [{"parameter": "Move", "mode": "less", "value": -1}]}
  ]
})";

// Builds the controller from kController with clips made in memory. The clips must be in the map
// before FromJson runs, because the resolver looks them up there and returns null for a name it
// does not find.
class AnimatorInstanceTest : public ::testing::Test {
 protected:
  AnimatorInstanceTest() {
    _clips["Rest"] = HeadYawClip("Rest", 1.0f, true, 0.0f, 0.0f);
    _clips["Turned"] = HeadYawClip("Turned", 2.0f, true, 90.0f, 90.0f);
    _clips["Ramp"] = HeadYawClip("Ramp", 1.0f, false, 0.0f, 90.0f);
    _clips["Back"] = HeadYawClip("Back", 1.0f, true, -90.0f, -90.0f);
    _controller = AnimatorController::FromJson(nlohmann::json::parse(kController), "Animators/Test",
                                               [this](std::string_view name) -> std::shared_ptr<const AnimationClip> {
                                                 auto it = _clips.find(std::string(name));
                                                 return it == _clips.end() ? nullptr : it->second;
                                               });
  }

  // Animators made here share the fixture's controller, while state, time and parameter values
  // belong to each animator.
  AnimatorInstance Make() {
    EXPECT_TRUE(_controller);
    return AnimatorInstance(_controller);
  }

  std::map<std::string, std::shared_ptr<const AnimationClip>> _clips;
  std::shared_ptr<const AnimatorController> _controller;
};

// "Ground" is second in the list of states, so starting there shows that the controller's default
// is used and not the first entry.
TEST_F(AnimatorInstanceTest, StartsInTheDefaultStateWithDefaultValues) {
  AnimatorInstance animator = Make();
  EXPECT_EQ(animator.CurrentStateName(), "Ground");
  EXPECT_FLOAT_EQ(animator.CurrentNormalizedTime(), 0.0f);
  EXPECT_FALSE(animator.IsInTransition());
  EXPECT_FLOAT_EQ(animator.GetFloat("Move"), 0.25f);
  EXPECT_FALSE(animator.GetBool("Crouch"));
  EXPECT_FALSE(animator.IsTriggerSet("Jump"));
  EXPECT_FLOAT_EQ(animator.Speed(), 1.0f);
  EXPECT_EQ(animator.UpdateMode(), AnimatorUpdateMode::Normal);
}

// The parameter's place between the two thresholds is the weight of the second clip: at Move 0.25,
// a quarter of the way from 0 to 90 degrees is 22.5. Evaluate picks up the new value with no
// Update in between.
TEST_F(AnimatorInstanceTest, BlendFollowsItsParameterAndClampsOutsideTheThresholds) {
  AnimatorInstance animator = Make();
  struct Row {
    float move;
    float yaw;
  };
  for (Row row :
       {Row{-3.0f, 0.0f}, Row{0.0f, 0.0f}, Row{0.5f, 45.0f}, Row{0.25f, 22.5f}, Row{1.0f, 90.0f}, Row{4.0f, 90.0f}}) {
    animator.SetFloat("Move", row.move);
    EXPECT_NEAR(HeadYaw(animator.Evaluate()), row.yaw, 1e-3f) << "Move=" << row.move;
  }
}

TEST_F(AnimatorInstanceTest, BlendPlaysOverTheWeightedLengthOfItsClips) {
  AnimatorInstance animator = Make();
  animator.SetFloat("Move", 0.5f);  // Rest 1 s and Turned 2 s, half each: 1.5 s a loop
  animator.Update(0.75f);
  // 0.75 s of a 1.5 s loop is 0.5.
  EXPECT_NEAR(animator.CurrentNormalizedTime(), 0.5f, 1e-5f);
  animator.SetFloat("Move", 1.0f);  // Turned alone: 2 s a loop
  animator.Update(0.5f);
  // The normalized time is kept when the blend's length changes, so 0.5 s of a 2 s loop adds 0.25
  // to the 0.5 already reached.
  EXPECT_NEAR(animator.CurrentNormalizedTime(), 0.75f, 1e-5f);
}

TEST_F(AnimatorInstanceTest, TriggerFiresItsTransitionOnceAndIsConsumed) {
  AnimatorInstance animator = Make();
  animator.SetTrigger("Jump");
  EXPECT_EQ(animator.CurrentStateName(), "Ground") << "a trigger acts on the next update";
  // The transition has no duration, so a single update completes the switch to Jump and uses up
  // the trigger.
  animator.Update(0.1f);
  EXPECT_EQ(animator.CurrentStateName(), "Jump");
  EXPECT_FALSE(animator.IsTriggerSet("Jump"));
  EXPECT_NEAR(HeadYaw(animator.Evaluate()), 90.0f, 1e-3f);

  // Jump lasts 2 s at speed 2; its exit time of 1 brings it back once, for good.
  animator.Update(0.9f);
  EXPECT_EQ(animator.CurrentStateName(), "Jump");
  // At speed 2 the 2 s clip takes 1 s. After 0.9 s the state is short of its exit time of 1, and
  // another 0.2 s carries it past.
  animator.Update(0.2f);
  EXPECT_EQ(animator.CurrentStateName(), "Ground");
  // Three more seconds would show a second jump if the trigger were still set.
  for (int i = 0; i < 30; ++i) animator.Update(0.1f);
  EXPECT_EQ(animator.CurrentStateName(), "Ground");
}

TEST_F(AnimatorInstanceTest, TriggerWaitsForATransitionThatTakesItOrIsReset) {
  AnimatorInstance animator = Make();
  animator.SetTrigger("Jump");
  animator.Update(0.1f);
  // Already in Jump: the any-state transition does not re-enter it, so the trigger waits.
  animator.SetTrigger("Jump");
  animator.Update(0.1f);
  EXPECT_TRUE(animator.IsTriggerSet("Jump"));
  // Together with the 0.1 s above this passes the 1 s that Jump takes, so its exit transition is
  // due.
  animator.Update(1.0f);  // back in Ground, then the waiting trigger fires
  animator.Update(0.01f);
  EXPECT_EQ(animator.CurrentStateName(), "Jump");
  EXPECT_FALSE(animator.IsTriggerSet("Jump"));

  // A trigger that is reset before the next update leaves no trace.
  AnimatorInstance other = Make();
  other.SetTrigger("Jump");
  other.ResetTrigger("Jump");
  other.Update(0.1f);
  EXPECT_EQ(other.CurrentStateName(), "Ground");
}

TEST_F(AnimatorInstanceTest, BoolConditionCrossfadesOverTheTransitionDuration) {
  AnimatorInstance animator = Make();
  // With Move at 0, Ground shows Rest alone, so the fade starts from a yaw of 0 and not from the
  // 22.5 that the default gives.
  animator.SetFloat("Move", 0.0f);
  animator.SetBool("Crouch", true);
  // This update starts the crossfade but its 0.1 s does not count towards it: the pose is still
  // fully Ground's, and the next 0.25 s brings the progress to exactly 0.5.
  animator.Update(0.1f);
  ASSERT_TRUE(animator.IsInTransition());
  EXPECT_EQ(animator.NextStateName(), "Crouch");
  EXPECT_NEAR(HeadYaw(animator.Evaluate()), 0.0f, 1e-3f);

  animator.Update(0.25f);  // halfway through the 0.5 s crossfade from 0 to -90
  EXPECT_NEAR(animator.TransitionProgress(), 0.5f, 1e-5f);
  EXPECT_NEAR(HeadYaw(animator.Evaluate()), -45.0f, 1e-3f);
  // Until the fade ends, the state being left is the current one and the target is found through
  // NextStateName.
  EXPECT_EQ(animator.CurrentStateName(), "Ground");

  animator.Update(0.25f);
  EXPECT_FALSE(animator.IsInTransition());
  EXPECT_EQ(animator.CurrentStateName(), "Crouch");
  EXPECT_NEAR(HeadYaw(animator.Evaluate()), -90.0f, 1e-3f);
  // Back is 1 s long and ran for the 0.5 s of the fade, so Crouch takes over at 0.5 and does not
  // restart.
  EXPECT_NEAR(animator.CurrentNormalizedTime(), 0.5f, 1e-5f) << "the target's time ran during the crossfade";

  // The way back has no duration, so one update is enough to be in Ground again.
  animator.SetBool("Crouch", false);
  animator.Update(0.1f);
  EXPECT_EQ(animator.CurrentStateName(), "Ground");
}

TEST_F(AnimatorInstanceTest, FloatConditionsCompareStrictly) {
  AnimatorInstance animator = Make();
  struct Row {
    float move;
    const char* state;
  };
  // Ground -> Ramp when Move > 5; Ramp -> Ground when Move < -1.
  for (Row row : {Row{5.0f, "Ground"}, Row{5.01f, "Ramp"}, Row{-1.0f, "Ramp"}, Row{-1.01f, "Ground"}}) {
    animator.SetFloat("Move", row.move);
    animator.Update(0.01f);
    EXPECT_EQ(animator.CurrentStateName(), row.state) << "Move=" << row.move;
  }
}

TEST_F(AnimatorInstanceTest, PlayJumpsToAStateAtANormalizedTime) {
  AnimatorInstance animator = Make();
  // Play takes effect at once, with no Update needed. Halfway through Ramp the yaw is 45, and 0.25
  // s more of its 1 s length gives 67.5.
  animator.Play("Ramp", 0, 0.5f);
  EXPECT_EQ(animator.CurrentStateName(), "Ramp");
  EXPECT_FLOAT_EQ(animator.CurrentNormalizedTime(), 0.5f);
  EXPECT_NEAR(HeadYaw(animator.Evaluate()), 45.0f, 1e-3f);
  animator.Update(0.25f);
  EXPECT_NEAR(HeadYaw(animator.Evaluate()), 67.5f, 1e-3f);
  // Ramp's transition needs Move below -1 and it has no exit time, so the state stays at its end
  // pose however long it runs.
  animator.Update(5.0f);  // played once: holds its end
  EXPECT_NEAR(HeadYaw(animator.Evaluate()), 90.0f, 1e-3f);

  // A state can also be named by its hash, and -1 is accepted as the layer as well as 0.
  animator.Play(AnimatorInstance::StringToHash("Ground"), -1, 0.0f);
  EXPECT_EQ(animator.CurrentStateName(), "Ground");
}

TEST_F(AnimatorInstanceTest, PlayDropsACrossfade) {
  AnimatorInstance animator = Make();
  animator.SetBool("Crouch", true);
  animator.Update(0.1f);
  ASSERT_TRUE(animator.IsInTransition());
  // Jump shows a steady 90 degrees, so a remainder of the dropped fade towards Crouch, at -90,
  // would show up in the yaw.
  animator.Play("Jump", 0, 0.25f);
  EXPECT_FALSE(animator.IsInTransition());
  EXPECT_EQ(animator.CurrentStateName(), "Jump");
  EXPECT_NEAR(HeadYaw(animator.Evaluate()), 90.0f, 1e-3f);
}

TEST_F(AnimatorInstanceTest, SpeedZeroOrAFrozenClockHoldsEverything) {
  AnimatorInstance animator = Make();
  animator.Play("Ramp", 0, 0.3f);
  // Both this condition and the trigger are met before time stands still, so a transition taken
  // without time moving would show in the state name.
  animator.SetFloat("Move", -2.0f);  // would send Ramp back to Ground
  animator.SetTrigger("Jump");
  float yaw = HeadYaw(animator.Evaluate());

  animator.Update(0.0f);
  // Time is held in two ways, first by a step of 0 and then by a speed of 0 with a full second
  // passed in. Neither may advance the clip, take a transition or use up the trigger.
  animator.SetSpeed(0.0f);
  animator.Update(1.0f);
  EXPECT_EQ(animator.CurrentStateName(), "Ramp");
  EXPECT_FLOAT_EQ(animator.CurrentNormalizedTime(), 0.3f);
  EXPECT_FLOAT_EQ(HeadYaw(animator.Evaluate()), yaw);
  EXPECT_TRUE(animator.IsTriggerSet("Jump"));

  animator.SetSpeed(2.0f);
  animator.Update(0.01f);
  // Move would also allow Ramp to go to Ground here, but the transition to Jump, listed first in
  // the controller, is the one taken.
  EXPECT_EQ(animator.CurrentStateName(), "Jump") << "the waiting trigger fires once time moves";
}

TEST_F(AnimatorInstanceTest, SpeedScalesPlayback) {
  AnimatorInstance animator = Make();
  animator.Play("Ramp");
  animator.SetSpeed(1.5f);
  animator.Update(0.2f);
  // 0.2 s at speed 1.5 is 0.3 s of a 1 s clip.
  EXPECT_NEAR(animator.CurrentNormalizedTime(), 0.3f, 1e-5f);
}

// A name that exists with another type counts as unknown, so the setters change nothing and a
// float that was not found reads as 0. Play likewise keeps the current state and time when the
// state or the layer does not exist.
TEST_F(AnimatorInstanceTest, UnknownNamesAreIgnored) {
  AnimatorInstance animator = Make();
  animator.SetFloat("Speed", 3.0f);
  EXPECT_FLOAT_EQ(animator.GetFloat("Speed"), 0.0f);
  animator.SetBool("Move", true);  // Move is a float
  animator.SetTrigger("Crouch");   // Crouch is a bool
  animator.SetFloat("Crouch", 1.0f);
  EXPECT_FLOAT_EQ(animator.GetFloat("Move"), 0.25f);
  EXPECT_FALSE(animator.GetBool("Crouch"));
  animator.Play("Fly");
  animator.Play("Ramp", 1, 0.5f);  // one layer only
  animator.Play(12345, 0, 0.5f);
  EXPECT_EQ(animator.CurrentStateName(), "Ground");
  EXPECT_FLOAT_EQ(animator.CurrentNormalizedTime(), 0.0f);
}

// "Jump" is both a trigger and a float. The setter or getter used decides which is meant, and
// writing one leaves the other as it was.
TEST_F(AnimatorInstanceTest, OneNameServesParametersOfDifferentTypes) {
  AnimatorInstance animator = Make();
  EXPECT_FLOAT_EQ(animator.GetFloat("Jump"), 3.0f);
  animator.SetFloat("Jump", 0.0f);
  EXPECT_FALSE(animator.IsTriggerSet("Jump"));
  animator.SetTrigger("Jump");
  EXPECT_FLOAT_EQ(animator.GetFloat("Jump"), 0.0f);
  EXPECT_TRUE(animator.IsTriggerSet("Jump"));
}

TEST_F(AnimatorInstanceTest, HashesReachTheSameParameters) {
  // The hash depends on the name alone, so a caller can compute it once and use it with any
  // animator.
  static const int move = AnimatorInstance::StringToHash("Move");
  AnimatorInstance animator = Make();
  animator.SetFloat(move, 0.75f);
  EXPECT_FLOAT_EQ(animator.GetFloat("Move"), 0.75f);
  EXPECT_FLOAT_EQ(animator.GetFloat(move), 0.75f);
  animator.SetBool(AnimatorInstance::StringToHash("Crouch"), true);
  EXPECT_TRUE(animator.GetBool("Crouch"));
  animator.SetTrigger(AnimatorInstance::StringToHash("Jump"));
  EXPECT_TRUE(animator.IsTriggerSet("Jump"));
  // A hash that matches no parameter behaves like an unknown name and reads as 0.
  EXPECT_FLOAT_EQ(animator.GetFloat(AnimatorInstance::StringToHash("Nope")), 0.0f);
}

// Fifteen calls with unknown names, made through two animators of one controller, must leave two
// warnings: one for the parameter and one for the state.
TEST_F(AnimatorInstanceTest, AnUnknownNameIsReportedOncePerController) {
  // The buffer holds 32 lines, more than the fifteen calls could log at one line each, so repeated
  // warnings would be counted and not overwritten.
  auto sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(32);
  auto previous = spdlog::default_logger();
  auto logger = std::make_shared<spdlog::logger>("animation-test", sink);
  logger->set_level(spdlog::level::warn);
  // The default logger is shared by the whole process, so it is swapped before the first unknown
  // name is used and put back afterwards.
  spdlog::set_default_logger(logger);

  AnimatorInstance first = Make();
  AnimatorInstance second = Make();
  for (int frame = 0; frame < 5; ++frame) {
    first.SetFloat("BlendMov", 1.0f);
    second.SetFloat("BlendMov", 1.0f);
    second.Play("Victory");
  }
  // Restored before the checks, because a failing ASSERT returns from the test and would leave
  // later tests logging into this buffer.
  spdlog::set_default_logger(previous);

  auto lines = sink->last_formatted();
  ASSERT_EQ(lines.size(), 2u);
  // The lines come in the order of first use: SetFloat runs before Play in the first round, so the
  // parameter is reported first.
  EXPECT_NE(lines[0].find("BlendMov"), std::string::npos);
  EXPECT_NE(lines[0].find("Animators/Test"), std::string::npos);
  EXPECT_NE(lines[1].find("Victory"), std::string::npos);
}

}  // namespace
}  // namespace engine
