/*
 * Builds a state machine description from JSON and answers lookups in it by name or hash. FromJson
 * reads parameters, states, the default state and then transitions, because later sections refer
 * to earlier ones and store those references as indexes into _parameters and _states. The helpers
 * throw on bad input with the path of the field, and one handler turns that into a log line and a
 * null result. The Find methods answer -1 when nothing fits, which the parser uses both to spot
 * duplicates and to reject unknown references.
 */
#include "engine/animation/AnimatorController.h"

#include <cmath>

#include <spdlog/spdlog.h>
#include <nlohmann/json.hpp>

#include "engine/animation/AnimationDataError.h"

namespace engine {

namespace {

// Kept out of the state names, so that "from": "Any" has one meaning only.
constexpr std::string_view kAnyState = "Any";

// Indexed("states", 2) gives "states[2]"; nested use builds paths such as
// "states[2].blend.motions[0]".
std::string Indexed(const std::string& field, std::size_t i) { return field + "[" + std::to_string(i) + "]"; }

// A missing key, a value of another type and an empty string give the same error. The type test
// must come before get, which would throw the json library's message without the field.
std::string RequireString(const nlohmann::json& object, const char* key, const std::string& field) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string() || it->get<std::string>().empty()) {
    throw AnimationDataError(field + "." + key + ": expected a non-empty string");
  }
  return it->get<std::string>();
}

// The fallback stands in for an absent key only; a key that is present but null is an error. Where
// a number is required, callers test for the key first, as a missing one would pass as the
// fallback.
float OptionalNumber(const nlohmann::json& object, const char* key, float fallback, const std::string& field) {
  auto it = object.find(key);
  if (it == object.end()) return fallback;
  if (!it->is_number()) throw AnimationDataError(field + "." + key + ": expected a number");
  float value = it->get<float>();
  if (!std::isfinite(value)) throw AnimationDataError(field + "." + key + ": not a finite number");
  return value;
}

// Numbers are not taken for booleans: 1 and 0 are refused.
bool OptionalBool(const nlohmann::json& object, const char* key, bool fallback, const std::string& field) {
  auto it = object.find(key);
  if (it == object.end()) return fallback;
  if (!it->is_boolean()) throw AnimationDataError(field + "." + key + ": expected true or false");
  return it->get<bool>();
}

const char* TypeName(AnimatorParameterType type) {
  switch (type) {
    case AnimatorParameterType::Float: return "float";
    case AnimatorParameterType::Bool: return "bool";
    case AnimatorParameterType::Trigger: return "trigger";
  }
  return "?";
}

}  // namespace

// The controller is filled in privately and returned only when every section has passed, so
// callers see a complete one or null. `error` is written only on failure.
std::shared_ptr<const AnimatorController> AnimatorController::FromJson(const nlohmann::json& document,
                                                                       std::string_view path,
                                                                       const ClipResolver& resolveClip,
                                                                       std::string* error) {
  try {
    if (!document.is_object()) throw AnimationDataError("expected an object");
    RequireKnownKeys(document, {"parameters", "states", "transitions", "defaultState"}, "");
    auto controller = std::make_shared<AnimatorController>();
    controller->_path = std::string(path);

    // An empty resolver counts as finding nothing, so any clip a state names is then an error. A
    // returned controller therefore holds no null clip in a state or motion that names one.
    auto resolve = [&](const std::string& clipName, const std::string& field) {
      std::shared_ptr<const AnimationClip> clip = resolveClip ? resolveClip(clipName) : nullptr;
      if (!clip) throw AnimationDataError(field + ": no clip named '" + clipName + "'");
      return clip;
    };

    // Parameters.
    if (document.contains("parameters")) {
      const auto& list = document["parameters"];
      if (!list.is_array()) throw AnimationDataError("parameters: expected an array");
      for (std::size_t i = 0; i < list.size(); ++i) {
        std::string field = Indexed("parameters", i);
        const auto& p = list[i];
        if (!p.is_object()) throw AnimationDataError(field + ": expected an object");
        RequireKnownKeys(p, {"name", "type", "default"}, field);
        AnimatorParameter parameter;
        parameter.name = RequireString(p, "name", field);
        parameter.hash = StringToHash(parameter.name);
        std::string type = RequireString(p, "type", field);
        if (type == "float") {
          parameter.type = AnimatorParameterType::Float;
          parameter.defaultValue = OptionalNumber(p, "default", 0.0f, field);
        } else if (type == "bool") {
          parameter.type = AnimatorParameterType::Bool;
          parameter.defaultValue = OptionalBool(p, "default", false, field) ? 1.0f : 0.0f;
        } else if (type == "trigger") {
          parameter.type = AnimatorParameterType::Trigger;
          if (p.contains("default")) throw AnimationDataError(field + ".default: a trigger starts unset");
        } else {
          throw AnimationDataError(field + ".type: expected float, bool or trigger");
        }
        // The runtime finds parameters by (hash, type): a duplicate or a colliding
        // hash would make one of them unreachable.
        if (controller->FindParameterByHash(parameter.hash, parameter.type) >= 0) {
          throw AnimationDataError(field + ".name: a " + TypeName(parameter.type) + " parameter '" + parameter.name +
                                   "' (or one with the same hash) already exists");
        }
        // The type is part of the key: a float and a bool may both be called "Aim", but not two
        // floats. The position in the list becomes the parameter's index.
        controller->_parameters.push_back(std::move(parameter));
      }
    }

    // States.
    if (!document.contains("states") || !document["states"].is_array() || document["states"].empty()) {
      throw AnimationDataError("states: expected a non-empty array");
    }
    const auto& states = document["states"];
    for (std::size_t i = 0; i < states.size(); ++i) {
      std::string field = Indexed("states", i);
      const auto& s = states[i];
      if (!s.is_object()) throw AnimationDataError(field + ": expected an object");
      RequireKnownKeys(s, {"name", "clip", "blend", "speed"}, field);
      AnimatorState state;
      state.name = RequireString(s, "name", field);
      state.hash = StringToHash(state.name);
      if (state.name == kAnyState)
        throw AnimationDataError(field + ".name: 'Any' is reserved for any-state transitions");
      // Comparing hashes catches equal names and also different names that hash alike; either
      // would leave FindStateByHash able to reach only the first.
      if (controller->FindStateByHash(state.hash) >= 0) {
        throw AnimationDataError(field + ".name: a state '" + state.name +
                                 "' (or one with the same hash) already exists");
      }
      state.speed = OptionalNumber(s, "speed", 1.0f, field);
      bool hasClip = s.contains("clip");
      bool hasBlend = s.contains("blend");
      // Equal flags mean that both or neither were given; a state plays exactly one of them.
      if (hasClip == hasBlend) throw AnimationDataError(field + ": give either a clip or a blend");
      if (hasClip) {
        state.clip = resolve(RequireString(s, "clip", field), field + ".clip");
      } else {
        std::string blendField = field + ".blend";
        const auto& b = s["blend"];
        if (!b.is_object()) throw AnimationDataError(blendField + ": expected an object");
        RequireKnownKeys(b, {"parameter", "motions"}, blendField);
        std::string parameterName = RequireString(b, "parameter", blendField);
        // Stored as an index, so the parameter must already be in the list. A bool or trigger of
        // that name does not match.
        state.blendParameter = controller->FindParameter(parameterName, AnimatorParameterType::Float);
        if (state.blendParameter < 0) {
          throw AnimationDataError(blendField + ".parameter: no float parameter '" + parameterName + "'");
        }
        // A missing "motions" becomes a null value, so the check below reports it together with
        // wrong types and empty lists.
        const auto& motions = b.contains("motions") ? b["motions"] : nlohmann::json();
        if (!motions.is_array() || motions.empty()) {
          throw AnimationDataError(blendField + ".motions: expected a non-empty array");
        }
        for (std::size_t m = 0; m < motions.size(); ++m) {
          std::string motionField = Indexed(blendField + ".motions", m);
          const auto& motion = motions[m];
          if (!motion.is_object()) throw AnimationDataError(motionField + ": expected an object");
          RequireKnownKeys(motion, {"clip", "threshold"}, motionField);
          // Checked before the read, because OptionalNumber would quietly turn a missing threshold
          // into 0.
          if (!motion.contains("threshold")) throw AnimationDataError(motionField + ".threshold: missing");
          AnimatorBlendMotion blendMotion;
          blendMotion.clip = resolve(RequireString(motion, "clip", motionField), motionField + ".clip");
          blendMotion.threshold = OptionalNumber(motion, "threshold", 0.0f, motionField);
          // Thresholds 0, 2, 5 pass; 0, 2, 2 fail at the third. Strict order keeps the motions
          // sorted with a distance above zero between neighbours.
          if (!state.blend.empty() && !(blendMotion.threshold > state.blend.back().threshold)) {
            throw AnimationDataError(motionField + ".threshold: thresholds must rise strictly");
          }
          state.blend.push_back(std::move(blendMotion));
        }
      }
      controller->_states.push_back(std::move(state));
    }

    if (document.contains("defaultState")) {
      const auto& d = document["defaultState"];
      if (!d.is_string()) throw AnimationDataError("defaultState: expected a state name");
      // Looked up after all states are read, so it may name any of them. Without the field
      // _defaultState keeps its initial value.
      controller->_defaultState = controller->FindState(d.get<std::string>());
      if (controller->_defaultState < 0) {
        throw AnimationDataError("defaultState: no state named '" + d.get<std::string>() + "'");
      }
    }

    // Transitions.
    if (document.contains("transitions")) {
      const auto& list = document["transitions"];
      if (!list.is_array()) throw AnimationDataError("transitions: expected an array");
      for (std::size_t i = 0; i < list.size(); ++i) {
        std::string field = Indexed("transitions", i);
        const auto& t = list[i];
        if (!t.is_object()) throw AnimationDataError(field + ": expected an object");
        RequireKnownKeys(t, {"from", "to", "conditions", "exitTime", "duration", "canTransitionToSelf"}, field);
        AnimatorTransition transition;
        std::string from = RequireString(t, "from", field);
        // "Any" skips the lookup and leaves `from` at its initial value; any other name must be a
        // known state.
        if (from != kAnyState) {
          transition.from = controller->FindState(from);
          if (transition.from < 0) throw AnimationDataError(field + ".from: no state named '" + from + "'");
        }
        std::string to = RequireString(t, "to", field);
        transition.to = controller->FindState(to);
        if (transition.to < 0) throw AnimationDataError(field + ".to: no state named '" + to + "'");
        transition.duration = OptionalNumber(t, "duration", 0.0f, field);
        if (transition.duration < 0.0f) throw AnimationDataError(field + ".duration: must be >= 0");
        // exitTime stays unset when absent, because absent and 0 differ: 0 is a real exit time and
        // satisfies the rule below that a transition needs conditions or an exitTime.
        if (t.contains("exitTime")) {
          transition.exitTime = OptionalNumber(t, "exitTime", 0.0f, field);
          if (*transition.exitTime < 0.0f) throw AnimationDataError(field + ".exitTime: must be >= 0");
        }
        transition.canTransitionToSelf = OptionalBool(t, "canTransitionToSelf", false, field);
        if (transition.canTransitionToSelf && transition.from != AnimatorTransition::AnyState) {
          throw AnimationDataError(field + ".canTransitionToSelf: only for transitions from 'Any'");
        }

        if (t.contains("conditions")) {
          const auto& conditions = t["conditions"];
          if (!conditions.is_array()) throw AnimationDataError(field + ".conditions: expected an array");
          for (std::size_t c = 0; c < conditions.size(); ++c) {
            std::string conditionField = Indexed(field + ".conditions", c);
            const auto& cj = conditions[c];
            if (!cj.is_object()) throw AnimationDataError(conditionField + ": expected an object");
            RequireKnownKeys(cj, {"parameter", "mode", "value"}, conditionField);
            std::string parameterName = RequireString(cj, "parameter", conditionField);
            std::string mode = RequireString(cj, "mode", conditionField);
            AnimatorCondition condition;
            AnimatorParameterType type;
            // The mode fixes the parameter type to look for, so "greater" on a bool parameter is
            // reported as a missing float parameter.
            if (mode == "trigger") {
              condition.mode = AnimatorConditionMode::TriggerSet;
              type = AnimatorParameterType::Trigger;
            } else if (mode == "true" || mode == "false") {
              condition.mode = mode == "true" ? AnimatorConditionMode::IsTrue : AnimatorConditionMode::IsFalse;
              type = AnimatorParameterType::Bool;
            } else if (mode == "greater" || mode == "less") {
              condition.mode = mode == "greater" ? AnimatorConditionMode::Greater : AnimatorConditionMode::Less;
              type = AnimatorParameterType::Float;
              if (!cj.contains("value")) throw AnimationDataError(conditionField + ".value: missing");
              condition.threshold = OptionalNumber(cj, "value", 0.0f, conditionField);
            } else {
              throw AnimationDataError(conditionField + ".mode: expected trigger, true, false, greater or less");
            }
            // A value beside trigger, true or false would have no effect, so it is refused like a
            // misspelt key.
            if (type != AnimatorParameterType::Float && cj.contains("value")) {
              throw AnimationDataError(conditionField + ".value: only greater and less compare a value");
            }
            // With parameters Speed (float) and Jump (trigger), in that order, a trigger condition
            // on Jump stores index 1.
            condition.parameter = controller->FindParameter(parameterName, type);
            if (condition.parameter < 0) {
              throw AnimationDataError(conditionField + ".parameter: no " + TypeName(type) + " parameter '" +
                                       parameterName + "'");
            }
            transition.conditions.push_back(condition);
          }
        }
        // Such a transition would fire on every update.
        if (transition.conditions.empty() && !transition.exitTime) {
          throw AnimationDataError(field + ": needs conditions or an exitTime");
        }
        // The list keeps the order of the file. `to` is now an index into _states, so states must
        // not be reordered afterwards.
        controller->_transitions.push_back(std::move(transition));
      }
    }
    return controller;
  } catch (const std::exception& e) {
    // Standard exceptions from the json library or the clip resolver arrive here as well as
    // AnimationDataError. The partly built controller was already freed on leaving the try block.
    std::string message = std::string(path) + ": " + e.what();
    spdlog::error("[animation] controller {}", message);
    if (error) *error = message;
    return nullptr;
  }
}

// Names are unique in a controller that FromJson built, so the first match is the only one.
// Matching is exact and case-sensitive.
int AnimatorController::FindState(std::string_view name) const {
  for (std::size_t i = 0; i < _states.size(); ++i) {
    if (_states[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

int AnimatorController::FindStateByHash(int hash) const {
  for (std::size_t i = 0; i < _states.size(); ++i) {
    if (_states[i].hash == hash) return static_cast<int>(i);
  }
  return -1;
}

// Type and name must both match, as one name may exist once per type.
int AnimatorController::FindParameter(std::string_view name, AnimatorParameterType type) const {
  for (std::size_t i = 0; i < _parameters.size(); ++i) {
    if (_parameters[i].type == type && _parameters[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

int AnimatorController::FindParameterByHash(int hash, AnimatorParameterType type) const {
  for (std::size_t i = 0; i < _parameters.size(); ++i) {
    if (_parameters[i].type == type && _parameters[i].hash == hash) return static_cast<int>(i);
  }
  return -1;
}

// The key, not the message, decides whether something was already said, so a message with changing
// details is still logged once per key. The set belongs to the controller, so characters that
// share it also share its warnings.
void AnimatorController::WarnOnce(const std::string& key, std::string_view message) const {
  {
    // The lock covers only the set and is released before logging, so a slow log does not hold up
    // other threads here.
    std::lock_guard lock(_warnedMutex);
    if (!_warned.insert(key).second) return;
  }
  spdlog::warn("[animation] {}: {}", _path, message);
}

}  // namespace engine
