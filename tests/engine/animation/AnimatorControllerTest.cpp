/*
 * Checks how controller JSON becomes parameters, states and transitions that refer to each other
 * by index. Parse hands the text to AnimatorController::FromJson with a resolver that knows a
 * single clip, so no content files are needed. One large valid controller covers the lookups and
 * defaults, and a table of broken ones checks that loading returns null with an error naming the
 * path and the exact field. The name hash is pinned to published values as well.
 */
#include "engine/animation/AnimatorController.h"

#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include "tests/support/CaseNames.h"

namespace engine {
namespace {

// The resolver answers "Idle" with a real clip and anything else with null, which is how the
// UnknownClip case gets its failure. The lambda holds its own shared pointer, so the clip lives as
// long as the resolver does. Malformed JSON throws before FromJson is reached.
std::shared_ptr<const AnimatorController> Parse(const std::string& text, std::string* error = nullptr) {
  auto idle = std::make_shared<AnimationClip>("Idle", 1.0f, true);
  auto resolver = [idle](std::string_view name) -> std::shared_ptr<const AnimationClip> {
    return name == "Idle" ? idle : nullptr;
  };
  return AnimatorController::FromJson(nlohmann::json::parse(text), "Animators/Test", resolver, error);
}

// "Go" is declared twice with different types, which is allowed, so most checks below are about
// the right one of the two being found.
TEST(AnimatorController, ReadsParametersStatesAndTransitions) {
  auto controller = Parse(R"({
    "parameters": [{"name": "Speed", "type": "float", "default": 2}, {"name": "Go", "type": "trigger"},
                   {"name": "Go", "type": "bool", "default": true}],
    "defaultState": "B",
    "states": [{"name": "A", "clip": "Idle"},
               {"name": "B", "speed": 0.5, "blend": {"parameter": "Speed",
                  "motions": [{"clip": "Idle", "threshold": -1}, {"clip": "Idle", "threshold": 1}]}}],
    "transitions": [{"from": "Any", "to": "A", "duration": 0.2, "canTransitionToSelf": true,
                     "conditions": [{"parameter": "Go", "mode": "trigger"}, {"parameter": "Go", "mode": "true"},
                                    {"parameter": "Speed", "mode": "less", "value": 3}]},
                    {"from": "A", "to": "B", "exitTime": 0.9}]
  })");
  ASSERT_TRUE(controller);
  EXPECT_EQ(controller->Path(), "Animators/Test");
  ASSERT_EQ(controller->Parameters().size(), 3u);
  EXPECT_FLOAT_EQ(controller->Parameters()[0].defaultValue, 2.0f);
  // Defaults are kept as floats whatever the parameter's type, so a bool default of true reads as
  // 1.
  EXPECT_FLOAT_EQ(controller->Parameters()[2].defaultValue, 1.0f);
  // The lookup returns the index in declaration order for a match of both name and type. No "Go"
  // is a float, so the last of these three gives -1.
  EXPECT_EQ(controller->FindParameter("Go", AnimatorParameterType::Trigger), 1);
  EXPECT_EQ(controller->FindParameter("Go", AnimatorParameterType::Bool), 2);
  EXPECT_EQ(controller->FindParameter("Go", AnimatorParameterType::Float), -1);

  // "B" is the second state, so its index is 1; naming a default overrides the first-state rule
  // tested further down.
  EXPECT_EQ(controller->DefaultState(), 1);
  const AnimatorState& blend = controller->States()[1];
  EXPECT_FLOAT_EQ(blend.speed, 0.5f);
  // The blend refers to its parameter by index, and "Speed" is the first one declared.
  EXPECT_EQ(blend.blendParameter, 0);
  ASSERT_EQ(blend.blend.size(), 2u);
  EXPECT_EQ(controller->FindStateByHash(AnimatorController::StringToHash("A")), 0);

  ASSERT_EQ(controller->Transitions().size(), 2u);
  const AnimatorTransition& any = controller->Transitions()[0];
  // "Any" in the JSON becomes a marker value in place of a state index, so code that indexes the
  // states with from must test for it first.
  EXPECT_EQ(any.from, AnimatorTransition::AnyState);
  EXPECT_TRUE(any.canTransitionToSelf);
  ASSERT_EQ(any.conditions.size(), 3u);
  // The mode decides which "Go" a condition means: "trigger" binds to index 1 and "true" to the
  // bool at index 2.
  EXPECT_EQ(any.conditions[0].parameter, 1);
  EXPECT_EQ(any.conditions[1].parameter, 2);
  EXPECT_EQ(any.conditions[2].mode, AnimatorConditionMode::Less);
  EXPECT_FLOAT_EQ(any.conditions[2].threshold, 3.0f);
  // The exit time is optional. The fallback of -1 makes a missing one fail the comparison instead
  // of being dereferenced.
  EXPECT_FLOAT_EQ(controller->Transitions()[1].exitTime.value_or(-1.0f), 0.9f);
}

TEST(AnimatorController, DefaultStateIsTheFirstWhenNoneIsNamed) {
  auto controller = Parse(R"({"states": [{"name": "First", "clip": "Idle"}, {"name": "Second", "clip": "Idle"}]})");
  ASSERT_TRUE(controller);
  EXPECT_EQ(controller->DefaultState(), 0);
}

TEST(AnimatorController, HashIsFnv1a) {
  // Known FNV-1a 32-bit values, so keys computed once by callers stay valid.
  EXPECT_EQ(static_cast<std::uint32_t>(AnimatorController::StringToHash("")), 2166136261u);
  EXPECT_EQ(static_cast<std::uint32_t>(AnimatorController::StringToHash("a")), 0xe40c292cu);
  // Besides telling two names apart, this stops the build if the hash can no longer be computed at
  // compile time.
  static_assert(AnimatorController::StringToHash("BlendMove") != AnimatorController::StringToHash("Fight"));
}

// One refused controller. The name becomes part of the generated test's name, so it must be unique
// in the table and use characters GoogleTest accepts.
struct BadController {
  const char* name;
  const char* json;
  const char* field;  // the error must name it
};

class AnimatorControllerBadData : public ::testing::TestWithParam<BadController> {};

// The field is matched as a substring of the message, so a short one such as "states[0]" also
// accepts a message that names something deeper inside that state.
TEST_P(AnimatorControllerBadData, IsRefusedNamingPathAndField) {
  std::string error;
  EXPECT_FALSE(Parse(GetParam().json, &error));
  EXPECT_NE(error.find("Animators/Test"), std::string::npos) << error;
  EXPECT_NE(error.find(GetParam().field), std::string::npos) << error;
}

// A valid state to splice into the cases below. It has to be a macro that expands to a string
// literal, because adjacent literals are joined at compile time and a const char* variable could
// not be joined that way.
#define STATE_A R"({"name": "A", "clip": "Idle"})"

using testing_support::PrintTo;

// Several cases mark the edge of a rule. Two parameters with the same name are refused here
// because their types match too, and blend thresholds must rise strictly, so 1 followed by 1 fails
// at the second. A transition needs a condition or an exit time, or it would fire at once. A known
// mode that does not fit the parameter's type is reported on the parameter, while an unknown mode
// is reported on the mode. MisspeltField also lacks an exit time, yet the message must name the
// misspelt field.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnimatorControllerBadData,
    ::testing::Values(
        BadController{"NotAnObject", "3", "expected an object"},
        BadController{"NoStates", R"({"states": []})", "states"},
        BadController{"UnknownClip", R"({"states": [{"name": "A", "clip": "Dance"}]})", "states[0].clip"},
        BadController{"ClipAndBlend",
                      R"({"parameters": [{"name": "f", "type": "float"}], "states": [{"name": "A", "clip": "Idle",
                          "blend": {"parameter": "f", "motions": [{"clip": "Idle", "threshold": 0}]}}]})",
                      "states[0]"},
        BadController{"DuplicateState", R"({"states": [)" STATE_A "," STATE_A "]}", "states[1].name"},
        BadController{"ReservedStateName", R"({"states": [{"name": "Any", "clip": "Idle"}]})", "states[0].name"},
        BadController{"BlendOnABool",
                      R"({"parameters": [{"name": "b", "type": "bool"}], "states": [{"name": "A",
                          "blend": {"parameter": "b", "motions": [{"clip": "Idle", "threshold": 0}]}}]})",
                      "states[0].blend.parameter"},
        BadController{"BlendThresholdsNotRising",
                      R"({"parameters": [{"name": "f", "type": "float"}], "states": [{"name": "A",
                          "blend": {"parameter": "f", "motions": [{"clip": "Idle", "threshold": 1},
                                                                  {"clip": "Idle", "threshold": 1}]}}]})",
                      "states[0].blend.motions[1].threshold"},
        BadController{"UnknownParameterType",
                      R"({"parameters": [{"name": "x", "type": "int"}], "states": [)" STATE_A "]}",
                      "parameters[0].type"},
        BadController{"DuplicateParameter",
                      R"({"parameters": [{"name": "x", "type": "bool"}, {"name": "x", "type": "bool"}],
                          "states": [)" STATE_A "]}",
                      "parameters[1].name"},
        BadController{"UnknownDefaultState", R"({"defaultState": "B", "states": [)" STATE_A "]}", "defaultState"},
        BadController{"TransitionToNowhere",
                      R"({"states": [)" STATE_A R"(], "transitions": [{"from": "A", "to": "B", "exitTime": 1}]})",
                      "transitions[0].to"},
        BadController{"TransitionFromNowhere",
                      R"({"states": [)" STATE_A R"(], "transitions": [{"from": "C", "to": "A", "exitTime": 1}]})",
                      "transitions[0].from"},
        BadController{"TransitionThatAlwaysFires",
                      R"({"states": [)" STATE_A R"(], "transitions": [{"from": "A", "to": "A"}]})", "transitions[0]"},
        BadController{"ConditionOnAMissingParameter",
                      R"({"states": [)" STATE_A R"(], "transitions": [{"from": "Any", "to": "A",
                          "conditions": [{"parameter": "Go", "mode": "trigger"}]}]})",
                      "transitions[0].conditions[0].parameter"},
        BadController{"ConditionModeOfTheWrongType",
                      R"({"parameters": [{"name": "Go", "type": "trigger"}], "states": [)" STATE_A R"(],
                          "transitions": [{"from": "Any", "to": "A", "conditions": [{"parameter": "Go", "mode": "true"}]}]})",
                      "transitions[0].conditions[0].parameter"},
        BadController{"FloatConditionWithoutValue",
                      R"({"parameters": [{"name": "f", "type": "float"}], "states": [)" STATE_A R"(],
                          "transitions": [{"from": "Any", "to": "A", "conditions": [{"parameter": "f", "mode": "greater"}]}]})",
                      "transitions[0].conditions[0].value"},
        BadController{"UnknownConditionMode",
                      R"({"parameters": [{"name": "f", "type": "float"}], "states": [)" STATE_A R"(],
                          "transitions": [{"from": "Any", "to": "A", "conditions": [{"parameter": "f", "mode": "equals"}]}]})",
                      "transitions[0].conditions[0].mode"},
        BadController{"NegativeDuration",
                      R"({"states": [)" STATE_A R"(], "transitions": [{"from": "A", "to": "A", "exitTime": 1,
                          "duration": -0.1}]})",
                      "transitions[0].duration"},
        BadController{"MisspeltField",
                      R"({"states": [)" STATE_A R"(], "transitions": [{"from": "A", "to": "A", "exittime": 1}]})",
                      "transitions[0].exittime"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace engine
