/*
 * Connects a character's objects to a running state machine and writes its poses onto their
 * transforms. The AnimatorInstance is built on first need by Instance(), which the parameter
 * calls, Awake and Advance go through, and is dropped when the controller changes. Advance picks
 * the clock, steps the instance and hands over to ApplyPose, which looks up the bone objects once
 * and reuses them until RebindBones is called again.
 */
#include "engine/animation/Animator.h"

#include <cmath>
#include <deque>

#include <spdlog/spdlog.h>

#include "engine/animation/AnimatorController.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"

namespace engine {

bool TryParseEnum(std::string_view name, AnimatorUpdateMode& out) {
  if (name == "Normal") {
    out = AnimatorUpdateMode::Normal;
    return true;
  }
  if (name == "UnscaledTime") {
    out = AnimatorUpdateMode::UnscaledTime;
    return true;
  }
  return false;
}

void RegisterAnimationComponents(ComponentRegistry& registry) { registry.Register<Animator>(); }

void Animator::Reflect(FieldVisitor& v) {
  v("controller", _controller)("speed", _speed)("updateMode", _updateMode)("randomStart", _randomStart);
}

// Parameter values and the current state go with the old instance; the next call to Instance()
// builds a new one.
void Animator::SetController(std::shared_ptr<AnimatorController> controller) {
  _controller = std::move(controller);
  _instance.reset();
}

AnimatorInstance* Animator::Instance() {
  if (!_instance && _controller) {
    _instance.emplace(_controller);
    _instance->SetSpeed(_speed);
    _instance->SetUpdateMode(_updateMode);
    // Without a current engine there is no generator to draw from, and the state begins where the
    // instance put it.
    if (_randomStart && Engine::HasCurrent())
      _instance->Play(_instance->CurrentStateName(), 0, Engine::Current().Rng().Value());
  }
  return _instance ? &*_instance : nullptr;
}

// Before a controller is set the value is dropped, not kept for later.
void Animator::SetFloat(std::string_view name, float value) {
  if (auto* a = Instance()) a->SetFloat(name, value);
}
void Animator::SetFloat(int hash, float value) {
  if (auto* a = Instance()) a->SetFloat(hash, value);
}
float Animator::GetFloat(std::string_view name) {
  auto* a = Instance();
  return a ? a->GetFloat(name) : 0.0f;
}
void Animator::SetBool(std::string_view name, bool value) {
  if (auto* a = Instance()) a->SetBool(name, value);
}
void Animator::SetBool(int hash, bool value) {
  if (auto* a = Instance()) a->SetBool(hash, value);
}
bool Animator::GetBool(std::string_view name) {
  auto* a = Instance();
  return a && a->GetBool(name);
}
void Animator::SetTrigger(std::string_view name) {
  if (auto* a = Instance()) a->SetTrigger(name);
}
void Animator::ResetTrigger(std::string_view name) {
  if (auto* a = Instance()) a->ResetTrigger(name);
}
void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
  if (auto* a = Instance()) a->Play(stateName, layer, normalizedTime);
}

// Does not create the instance: the value is stored, and Instance() passes it on when it builds
// one.
void Animator::SetSpeed(float speed) {
  _speed = speed;
  if (_instance) _instance->SetSpeed(_speed);
}

void Animator::SetUpdateMode(AnimatorUpdateMode mode) {
  _updateMode = mode;
  if (_instance) _instance->SetUpdateMode(mode);
}

void Animator::Awake() { Instance(); }

void Animator::RebindBones() {
  _bonesBound = true;
  for (auto& bone : _bones) bone.Reset();
  // Breadth first from the character, so the nearest object of a bone's name wins.
  std::deque<Transform*> queue(transform().Children().begin(), transform().Children().end());
  int found = 0;
  while (!queue.empty() && found < HumanoidRig::BoneCount) {
    Transform* t = queue.front();
    queue.pop_front();
    int bone = HumanoidRig::FindBone(t->gameObject().Name());
    // A filled slot is left alone, so a deeper object of the same name, such as a second "Hips",
    // is passed over; its children are still searched.
    if (bone >= 0 && !_bones[static_cast<std::size_t>(bone)]) {
      _bones[static_cast<std::size_t>(bone)].Reset(t);
      ++found;
    }
    for (Transform* child : t->Children()) queue.push_back(child);
  }
}

void Animator::Advance(float scaledDt, float unscaledDt) {
  AnimatorInstance* a = Instance();
  if (!a) {
    if (!_warnedNoController)
      spdlog::warn("[animation] the animator on '{}' has no controller; it holds its pose", gameObject().Name());
    _warnedNoController = true;
    return;
  }
  float dt = _updateMode == AnimatorUpdateMode::UnscaledTime ? unscaledDt : scaledDt;
  // On a paused clock, dt = 0, the state machine stands still but the pose is still written, over
  // whatever else moved the bones.
  if (std::isfinite(dt) && dt > 0.0f) a->Update(dt);
  ApplyPose();
}

void Animator::ApplyPose() {
  if (!_bonesBound) RebindBones();
  _instance->Evaluate(_pose);
  for (int i = 0; i < HumanoidRig::BoneCount; ++i) {
    Transform* bone = _bones[static_cast<std::size_t>(i)].Get();
    if (!bone) continue;
    const BonePose& p = _pose[static_cast<std::size_t>(i)];
    // Offsets are relative to the rest position: rest (0, 1, 0) with offset (0, 0.02, 0) gives (0,
    // 1.02, 0).
    bone->SetLocalPosition(HumanoidRig::GetBone(i).restPosition + p.offset);
    bone->SetLocalRotation(p.rotation);
  }
}

}  // namespace engine
