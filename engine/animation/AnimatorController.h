#pragma once
// An animator controller asset: named parameters, states that play a clip or a 1D
// blend of clips on a float parameter, transitions between them, and a default state.
// Shared by every character that uses it; each character runs its own AnimatorInstance.
//
// Authored as JSON (content/Animators/<Name>.json):
//   { "parameters": [ {"name": "BlendMove", "type": "float", "default": 0},
//                     {"name": "Fight", "type": "bool"}, {"name": "Victory", "type": "trigger"} ],
//     "defaultState": "Move",
//     "states": [ {"name": "Move", "speed": 1,
//                  "blend": {"parameter": "BlendMove",
//                            "motions": [{"clip": "Idle", "threshold": 0}, {"clip": "Run", "threshold": 1}]}},
//                 {"name": "Victory", "clip": "Victory"} ],
//     "transitions": [ {"from": "Any", "to": "Victory", "duration": 0.2,
//                       "conditions": [{"parameter": "Victory", "mode": "trigger"}]},
//                      {"from": "Fight", "to": "Move", "exitTime": 1, "duration": 0.15} ] }
// Condition modes: "trigger" (set), "true" / "false" (bool), "greater" / "less" than
// "value" (float). The mode names the parameter's type, so one name may serve a
// trigger and a float at once (the enemies' "Fight"). "from": "Any" is checked before
// the current state's own transitions, in authored order; it does not re-enter the
// current state unless "canTransitionToSelf" is true. "exitTime" is the source
// state's normalized time, loops included, that must be reached; "duration" is the
// crossfade in seconds. One layer: the layer index in the animator's calls is 0.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/animation/AnimationClip.h"

namespace engine {

enum class AnimatorParameterType { Float, Bool, Trigger };

struct AnimatorParameter {
  std::string name;
  int hash = 0;  // AnimatorController::StringToHash(name)
  AnimatorParameterType type = AnimatorParameterType::Float;
  float defaultValue = 0.0f;  // floats; bools and triggers read 0 or 1
};

enum class AnimatorConditionMode { TriggerSet, IsTrue, IsFalse, Greater, Less };

struct AnimatorCondition {
  int parameter = -1;  // index into Parameters()
  AnimatorConditionMode mode = AnimatorConditionMode::TriggerSet;
  float threshold = 0.0f;  // Greater and Less only
};

struct AnimatorBlendMotion {
  std::shared_ptr<const AnimationClip> clip;
  float threshold = 0.0f;  // value of the blend parameter at which this clip plays alone
};

struct AnimatorState {
  std::string name;
  int hash = 0;
  std::shared_ptr<const AnimationClip> clip;  // set for a single-clip state
  int blendParameter = -1;                    // float parameter index for a blend state
  std::vector<AnimatorBlendMotion> blend;     // thresholds rise strictly
  float speed = 1.0f;                         // playback multiplier of this state
};

struct AnimatorTransition {
  static constexpr int AnyState = -1;
  int from = AnyState;                        // state index, or AnyState
  int to = 0;                                 // state index
  std::vector<AnimatorCondition> conditions;  // all must hold
  std::optional<float> exitTime;              // normalized time of the source state, loops included
  float duration = 0.0f;                      // seconds of crossfade; 0 switches at once
  bool canTransitionToSelf = false;           // AnyState transitions only
};

class AnimatorController {
 public:
  // Finds a clip by the name a state gives ("Run"); returns null when there is none.
  using ClipResolver = std::function<std::shared_ptr<const AnimationClip>(std::string_view clipName)>;

  // Parses an authored controller, resolving its clips. On a data error (malformed
  // field, unknown clip, state or parameter) logs it, naming `path` and the field,
  // fills `error` when given, and returns null.
  static std::shared_ptr<const AnimatorController> FromJson(const nlohmann::json& document, std::string_view path,
                                                            const ClipResolver& resolveClip,
                                                            std::string* error = nullptr);

  // The key under which a parameter or a state can be reached fast (32-bit FNV-1a).
  static constexpr int StringToHash(std::string_view name) {
    std::uint32_t h = 2166136261u;
    for (char c : name) {
      h ^= static_cast<std::uint8_t>(c);
      h *= 16777619u;
    }
    return static_cast<int>(h);
  }

  const std::string& Path() const { return _path; }
  std::span<const AnimatorParameter> Parameters() const { return _parameters; }
  std::span<const AnimatorState> States() const { return _states; }
  std::span<const AnimatorTransition> Transitions() const { return _transitions; }
  int DefaultState() const { return _defaultState; }

  // Index of the state or parameter, or -1.
  int FindState(std::string_view name) const;
  int FindStateByHash(int hash) const;
  int FindParameter(std::string_view name, AnimatorParameterType type) const;
  int FindParameterByHash(int hash, AnimatorParameterType type) const;

  // Logs `message` as a warning the first time `key` is reported on this controller,
  // so a wrong name used by thirty characters every frame shows once.
  void WarnOnce(const std::string& key, std::string_view message) const;

 private:
  std::string _path;
  std::vector<AnimatorParameter> _parameters;
  std::vector<AnimatorState> _states;
  std::vector<AnimatorTransition> _transitions;
  int _defaultState = 0;
  mutable std::mutex _warnedMutex;
  mutable std::unordered_set<std::string> _warned;
};

}  // namespace engine
