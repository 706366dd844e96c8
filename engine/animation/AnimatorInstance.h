#pragma once
// One character's running animator: its parameter values, current state and
// crossfade, advanced by Update and turned into a pose by Evaluate. The scene's
// Animator component owns one and writes the pose onto the rig's bone transforms.
//
// Names the controller lacks (a state, a parameter of the asked type, a layer other
// than 0) are warned about once per controller and the call is ignored. An animator
// whose step is zero (speed 0 or a frozen clock in scaled mode) holds its pose, its
// state and any pending trigger.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/AnimatorController.h"
#include "engine/animation/RigPose.h"

namespace engine {

// Which clock the owner feeds to Update: the game's scaled time, or real time (the
// victory dance goes on while the game clock is frozen at the finish).
enum class AnimatorUpdateMode { Normal, UnscaledTime };

class AnimatorInstance {
 public:
  // Starts in the controller's default state at time 0 with every parameter at its
  // default. Asserts `controller` is set.
  explicit AnimatorInstance(std::shared_ptr<const AnimatorController> controller);

  static constexpr int StringToHash(std::string_view name) { return AnimatorController::StringToHash(name); }

  void SetFloat(std::string_view name, float value);
  void SetFloat(int hash, float value);
  float GetFloat(std::string_view name) const;  // 0 when unknown
  float GetFloat(int hash) const;
  void SetBool(std::string_view name, bool value);
  void SetBool(int hash, bool value);
  bool GetBool(std::string_view name) const;  // false when unknown
  bool GetBool(int hash) const;
  // A trigger stays set until a transition that tests it fires, which resets it.
  void SetTrigger(std::string_view name);
  void SetTrigger(int hash);
  void ResetTrigger(std::string_view name);
  void ResetTrigger(int hash);
  bool IsTriggerSet(std::string_view name) const;

  // Jumps to `stateName` at once (no crossfade, any crossfade is dropped) at
  // `normalizedTime` (0 = start, 1 = one full play). Layer 0 (or -1, "the layer that
  // has it") is the only layer.
  void Play(std::string_view stateName, int layer = 0, float normalizedTime = 0.0f);
  void Play(int stateHash, int layer = 0, float normalizedTime = 0.0f);

  float Speed() const { return _speed; }
  void SetSpeed(float speed) { _speed = speed; }
  AnimatorUpdateMode UpdateMode() const { return _updateMode; }
  void SetUpdateMode(AnimatorUpdateMode mode) { _updateMode = mode; }

  // Advances by `dt` seconds of the clock UpdateMode names (the caller picks it):
  // times move by dt x Speed() x the state's speed, a finished crossfade lands in its
  // target state, then at most one transition may fire (none during a crossfade).
  void Update(float dt);

  const std::string& CurrentStateName() const;
  // Normalized time of the current state, loops included (1.5 = halfway through the second play).
  float CurrentNormalizedTime() const { return _stateTime; }
  bool IsInTransition() const { return _nextState >= 0; }
  const std::string& NextStateName() const;  // empty when not in transition
  float TransitionProgress() const;          // 0..1, 0 when not in transition

  // The pose now: the current state, crossfaded into the next one during a transition.
  RigPose Evaluate() const;
  void Evaluate(RigPose& out) const;

  const AnimatorController& Controller() const { return *_controller; }

 private:
  int ParameterIndex(std::string_view name, AnimatorParameterType type) const;
  int ParameterIndexByHash(int hash, AnimatorParameterType type) const;
  void PlayIndex(int state, int layer, float normalizedTime, std::string_view nameForWarning);
  float StateLength(int state) const;  // seconds of one play at speed 1
  void AdvanceState(int state, float& normalizedTime, float step) const;
  void EvaluateState(int state, float normalizedTime, RigPose& out) const;
  bool ConditionsHold(const AnimatorTransition& transition) const;
  bool TryStartTransition();

  std::shared_ptr<const AnimatorController> _controller;
  std::vector<float> _values;  // per parameter: the float, or 0/1 for bools and triggers
  int _state = 0;
  float _stateTime = 0.0f;           // normalized, loops included
  int _nextState = -1;               // crossfade target, -1 when none
  float _nextTime = 0.0f;            // normalized time of the target
  float _transitionElapsed = 0.0f;   // seconds
  float _transitionDuration = 0.0f;  // seconds
  float _speed = 1.0f;               // multiplier of every state's playback
  AnimatorUpdateMode _updateMode = AnimatorUpdateMode::Normal;
};

}  // namespace engine
