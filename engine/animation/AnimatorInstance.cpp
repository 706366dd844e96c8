/*
 * Runs one character's state machine over a shared controller and turns the result into a pose.
 * Callers write parameters into _values; Update then moves the normalized times, finishes a
 * crossfade that has run its length, and lets TryStartTransition test those values and use up
 * triggers. Evaluate only reads, sampling the current state and, during a crossfade, the next one,
 * so calling it again between updates advances nothing. While _nextState is -1 there is no
 * crossfade and _nextTime has no effect.
 */
#include "engine/animation/AnimatorInstance.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <string>

namespace engine {

namespace {

// A clip of length 0 is a held pose; this keeps its normalized time finite.
constexpr float kMinStateLength = 1.0f / 60.0f;  // seconds

const char* TypeWord(AnimatorParameterType type) {
  switch (type) {
    case AnimatorParameterType::Float: return "float";
    case AnimatorParameterType::Bool: return "bool";
    case AnimatorParameterType::Trigger: return "trigger";
  }
  return "?";
}

struct BlendPair {
  std::size_t from = 0;
  std::size_t to = 0;
  float weight = 0.0f;  // of `to`
};

// The two neighbouring motions around `value`; outside the thresholds the nearest
// motion plays alone.
BlendPair FindBlendPair(const std::vector<AnimatorBlendMotion>& motions, float value) {
  // The negated test also catches NaN, which gets the first motion instead of reaching the search
  // below.
  if (!(value > motions.front().threshold)) return {};
  std::size_t last = motions.size() - 1;
  if (value >= motions[last].threshold) return {last, last, 0.0f};
  std::size_t i = 0;
  while (value >= motions[i + 1].threshold) ++i;
  // Thresholds rise strictly, so the divisor is above zero. With thresholds 0, 1 and 3, a value of
  // 1.5 gives i = 1 and a weight of 0.5 / 2 = 0.25.
  float weight = (value - motions[i].threshold) / (motions[i + 1].threshold - motions[i].threshold);
  return {i, i + 1, weight};
}

float ClipLength(const AnimationClip& clip) { return std::max(clip.Length(), kMinStateLength); }

}  // namespace

AnimatorInstance::AnimatorInstance(std::shared_ptr<const AnimatorController> controller)
    : _controller(std::move(controller)) {
  assert(_controller && "an animator needs a controller");
  for (const AnimatorParameter& parameter : _controller->Parameters()) {
    // Pushed in parameter order, so a parameter's index is also its index in _values. A trigger
    // starts unset whatever default the controller holds.
    _values.push_back(parameter.type == AnimatorParameterType::Trigger ? 0.0f : parameter.defaultValue);
  }
  _state = _controller->DefaultState();
}

int AnimatorInstance::ParameterIndex(std::string_view name, AnimatorParameterType type) const {
  int index = _controller->FindParameter(name, type);
  if (index < 0) {
    // The type is part of the key, so a name missing both as a float and as a bool is reported for
    // each. These strings are built only on a miss.
    std::string key = std::string(TypeWord(type)) + ":" + std::string(name);
    _controller->WarnOnce(
        key, "no " + std::string(TypeWord(type)) + " parameter named '" + std::string(name) + "'; ignored");
  }
  return index;
}

int AnimatorInstance::ParameterIndexByHash(int hash, AnimatorParameterType type) const {
  int index = _controller->FindParameterByHash(hash, type);
  if (index < 0) {
    std::string key = std::string(TypeWord(type)) + "#" + std::to_string(hash);
    _controller->WarnOnce(
        key, "no " + std::string(TypeWord(type)) + " parameter with hash " + std::to_string(hash) + "; ignored");
  }
  return index;
}

// Only stores the value: transitions see it when Update next tests them, while a blend parameter
// already changes the next Evaluate.
void AnimatorInstance::SetFloat(std::string_view name, float value) {
  if (int i = ParameterIndex(name, AnimatorParameterType::Float); i >= 0) _values[static_cast<std::size_t>(i)] = value;
}
void AnimatorInstance::SetFloat(int hash, float value) {
  if (int i = ParameterIndexByHash(hash, AnimatorParameterType::Float); i >= 0) {
    _values[static_cast<std::size_t>(i)] = value;
  }
}
float AnimatorInstance::GetFloat(std::string_view name) const {
  int i = ParameterIndex(name, AnimatorParameterType::Float);
  return i >= 0 ? _values[static_cast<std::size_t>(i)] : 0.0f;
}
float AnimatorInstance::GetFloat(int hash) const {
  int i = ParameterIndexByHash(hash, AnimatorParameterType::Float);
  return i >= 0 ? _values[static_cast<std::size_t>(i)] : 0.0f;
}

void AnimatorInstance::SetBool(std::string_view name, bool value) {
  if (int i = ParameterIndex(name, AnimatorParameterType::Bool); i >= 0) {
    _values[static_cast<std::size_t>(i)] = value ? 1.0f : 0.0f;
  }
}
void AnimatorInstance::SetBool(int hash, bool value) {
  if (int i = ParameterIndexByHash(hash, AnimatorParameterType::Bool); i >= 0) {
    _values[static_cast<std::size_t>(i)] = value ? 1.0f : 0.0f;
  }
}
bool AnimatorInstance::GetBool(std::string_view name) const {
  int i = ParameterIndex(name, AnimatorParameterType::Bool);
  return i >= 0 && _values[static_cast<std::size_t>(i)] != 0.0f;
}
bool AnimatorInstance::GetBool(int hash) const {
  int i = ParameterIndexByHash(hash, AnimatorParameterType::Bool);
  return i >= 0 && _values[static_cast<std::size_t>(i)] != 0.0f;
}

void AnimatorInstance::SetTrigger(std::string_view name) {
  if (int i = ParameterIndex(name, AnimatorParameterType::Trigger); i >= 0) _values[static_cast<std::size_t>(i)] = 1.0f;
}
void AnimatorInstance::SetTrigger(int hash) {
  if (int i = ParameterIndexByHash(hash, AnimatorParameterType::Trigger); i >= 0) {
    _values[static_cast<std::size_t>(i)] = 1.0f;
  }
}
void AnimatorInstance::ResetTrigger(std::string_view name) {
  if (int i = ParameterIndex(name, AnimatorParameterType::Trigger); i >= 0) _values[static_cast<std::size_t>(i)] = 0.0f;
}
void AnimatorInstance::ResetTrigger(int hash) {
  if (int i = ParameterIndexByHash(hash, AnimatorParameterType::Trigger); i >= 0) {
    _values[static_cast<std::size_t>(i)] = 0.0f;
  }
}
bool AnimatorInstance::IsTriggerSet(std::string_view name) const {
  int i = ParameterIndex(name, AnimatorParameterType::Trigger);
  return i >= 0 && _values[static_cast<std::size_t>(i)] != 0.0f;
}

void AnimatorInstance::Play(std::string_view stateName, int layer, float normalizedTime) {
  int state = _controller->FindState(stateName);
  if (state < 0) {
    _controller->WarnOnce("state:" + std::string(stateName),
                          "no state named '" + std::string(stateName) + "'; Play ignored");
    return;
  }
  PlayIndex(state, layer, normalizedTime, stateName);
}

void AnimatorInstance::Play(int stateHash, int layer, float normalizedTime) {
  int state = _controller->FindStateByHash(stateHash);
  if (state < 0) {
    _controller->WarnOnce("state#" + std::to_string(stateHash),
                          "no state with hash " + std::to_string(stateHash) + "; Play ignored");
    return;
  }
  PlayIndex(state, layer, normalizedTime, _controller->States()[static_cast<std::size_t>(state)].name);
}

// Both Play overloads end here with a valid state index. Parameters and pending triggers are left
// alone, so a set trigger can still start a transition out of the new state.
void AnimatorInstance::PlayIndex(int state, int layer, float normalizedTime, std::string_view nameForWarning) {
  if (layer != 0 && layer != -1) {
    _controller->WarnOnce("layer:" + std::to_string(layer), "has one layer; Play('" + std::string(nameForWarning) +
                                                                "', layer " + std::to_string(layer) + ") ignored");
    return;
  }
  _state = state;
  // A NaN or infinite time would survive every later step, so it is replaced by the start of the
  // state.
  _stateTime = std::isfinite(normalizedTime) ? normalizedTime : 0.0f;
  _nextState = -1;
  _transitionElapsed = 0.0f;
  _transitionDuration = 0.0f;
}

float AnimatorInstance::StateLength(int state) const {
  const AnimatorState& s = _controller->States()[static_cast<std::size_t>(state)];
  if (s.clip) return ClipLength(*s.clip);
  // A blend plays its clips in step, over the weighted mean of their lengths, so a
  // run blended with an idle slows its stride instead of sliding.
  BlendPair pair = FindBlendPair(s.blend, _values[static_cast<std::size_t>(s.blendParameter)]);
  return std::lerp(ClipLength(*s.blend[pair.from].clip), ClipLength(*s.blend[pair.to].clip), pair.weight);
}

// Divides by the length as it is now, so a changed blend parameter alters the pace without making
// the time jump. With clips of 2 s and 1 s blended at 0.25 the length is 1.75 s, and a step of
// 0.35 s at speed 1 adds 0.2.
void AnimatorInstance::AdvanceState(int state, float& normalizedTime, float step) const {
  const AnimatorState& s = _controller->States()[static_cast<std::size_t>(state)];
  normalizedTime += step * s.speed / StateLength(state);
}

void AnimatorInstance::Update(float dt) {
  assert(std::isfinite(dt) && dt >= 0.0f && "dt must be finite and >= 0");
  float step = dt * _speed;
  if (step == 0.0f || !std::isfinite(step)) return;

  AdvanceState(_state, _stateTime, step);
  if (_nextState >= 0) {
    AdvanceState(_nextState, _nextTime, step);
    // The absolute value lets a crossfade finish even when a negative speed plays the states
    // backwards.
    _transitionElapsed += std::abs(step);
    if (_transitionElapsed >= _transitionDuration) {
      _state = _nextState;
      // The target keeps the time it gained while fading in, so its motion goes on without a jump.
      _stateTime = _nextTime;
      _nextState = -1;
      _transitionElapsed = 0.0f;
      _transitionDuration = 0.0f;
    }
  }
  if (_nextState < 0) TryStartTransition();
}

// An empty condition list holds, so a transition with only an exit time fires once that time is
// reached.
bool AnimatorInstance::ConditionsHold(const AnimatorTransition& transition) const {
  for (const AnimatorCondition& c : transition.conditions) {
    float value = _values[static_cast<std::size_t>(c.parameter)];
    switch (c.mode) {
      case AnimatorConditionMode::TriggerSet:
      case AnimatorConditionMode::IsTrue:
        if (value == 0.0f) return false;
        break;
      case AnimatorConditionMode::IsFalse:
        if (value != 0.0f) return false;
        break;
      case AnimatorConditionMode::Greater:
        // Written as a negation so that a NaN parameter fails the condition; the Less case does
        // the same.
        if (!(value > c.threshold)) return false;
        break;
      case AnimatorConditionMode::Less:
        if (!(value < c.threshold)) return false;
        break;
    }
  }
  return true;
}

bool AnimatorInstance::TryStartTransition() {
  // Any-state transitions first, then the current state's own, each in authored order.
  for (bool anyPass : {true, false}) {
    for (const AnimatorTransition& t : _controller->Transitions()) {
      bool fromAny = t.from == AnimatorTransition::AnyState;
      if (fromAny != anyPass) continue;
      if (!fromAny && t.from != _state) continue;
      if (fromAny && t.to == _state && !t.canTransitionToSelf) continue;
      // Loops count, so an exit time of 1 holds the transition back at 0.98 and lets it through at
      // 1.02 or at 2.5.
      if (t.exitTime && _stateTime < *t.exitTime) continue;
      if (!ConditionsHold(t)) continue;

      // Triggers are cleared only after every check has passed, so a transition that is turned
      // down leaves them set for another. Triggers this transition does not test also stay set.
      for (const AnimatorCondition& c : t.conditions) {
        if (c.mode == AnimatorConditionMode::TriggerSet) _values[static_cast<std::size_t>(c.parameter)] = 0.0f;
      }
      if (t.duration <= 0.0f) {
        // The switch is complete here, and since the method then returns, a chain of zero-length
        // transitions moves one state per Update.
        _state = t.to;
        _stateTime = 0.0f;
      } else {
        // _state stays the source until Update ends the crossfade, so CurrentStateName reports the
        // old state meanwhile.
        _nextState = t.to;
        _nextTime = 0.0f;
        _transitionElapsed = 0.0f;
        _transitionDuration = t.duration;
      }
      return true;
    }
  }
  return false;
}

const std::string& AnimatorInstance::CurrentStateName() const {
  return _controller->States()[static_cast<std::size_t>(_state)].name;
}

const std::string& AnimatorInstance::NextStateName() const {
  static const std::string none;
  return _nextState >= 0 ? _controller->States()[static_cast<std::size_t>(_nextState)].name : none;
}

float AnimatorInstance::TransitionProgress() const {
  if (_nextState < 0 || _transitionDuration <= 0.0f) return 0.0f;
  return std::clamp(_transitionElapsed / _transitionDuration, 0.0f, 1.0f);
}

void AnimatorInstance::EvaluateState(int state, float normalizedTime, RigPose& out) const {
  const AnimatorState& s = _controller->States()[static_cast<std::size_t>(state)];
  if (s.clip) {
    // Uses the clip's own length, not the minimum from ClipLength, so a clip of length 0 is
    // sampled at 0. Time is not wrapped here: 1.5 plays of a 2 s clip are passed on as 3 s.
    s.clip->Sample(normalizedTime * s.clip->Length(), out);
    return;
  }
  BlendPair pair = FindBlendPair(s.blend, _values[static_cast<std::size_t>(s.blendParameter)]);
  // Both clips share one normalized time, each scaled by its own length: 0.5 samples a 2 s clip at
  // 1 s and a 1 s clip at 0.5 s.
  const AnimationClip& from = *s.blend[pair.from].clip;
  from.Sample(normalizedTime * from.Length(), out);
  if (pair.weight > 0.0f) {
    const AnimationClip& to = *s.blend[pair.to].clip;
    RigPose other;
    to.Sample(normalizedTime * to.Length(), other);
    BlendPoses(out, other, pair.weight, out);
  }
}

RigPose AnimatorInstance::Evaluate() const {
  RigPose pose;
  Evaluate(pose);
  return pose;
}

void AnimatorInstance::Evaluate(RigPose& out) const {
  EvaluateState(_state, _stateTime, out);
  if (_nextState >= 0) {
    RigPose next;
    EvaluateState(_nextState, _nextTime, next);
    // 0.05 s into a crossfade of 0.2 s, the next state weighs 0.25.
    BlendPoses(out, next, TransitionProgress(), out);
  }
}

}  // namespace engine
