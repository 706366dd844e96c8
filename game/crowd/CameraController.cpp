#include "game/crowd/CameraController.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/Tween.h"

namespace Controllers {

namespace {

constexpr float kMemberWeight = 1.0f;
constexpr float kMemberRadius = 2.0f;    // units
constexpr float kOffsetDuration = 2.0f;  // seconds of game time

}  // namespace

void CameraController::Reflect(engine::FieldVisitor& v) {
  v("_virtualCamera", _virtualCamera)("_targetGroup", _targetGroup);
}

void CameraController::SetCameraGroups(const std::vector<engine::GameObject*>& target) {
  _entries.clear();
  for (engine::GameObject* member : target)
    if (member && !member->IsDestroyed()) _entries.push_back({&member->transform(), kMemberWeight, kMemberRadius});
  LoadEntries();
}

void CameraController::SetCameraGroups(const std::vector<engine::Ref<engine::GameObject>>& target) {
  _entries.clear();
  for (const auto& ref : target)
    if (engine::GameObject* member = ref.Get(); member && !member->IsDestroyed())
      _entries.push_back({&member->transform(), kMemberWeight, kMemberRadius});
  LoadEntries();
}

void CameraController::ReserveGroup(std::size_t members) {
  _entries.reserve(members);
  if (engine::TargetGroup* group = _targetGroup.Get()) group->Reserve(members);
}

void CameraController::LoadEntries() {
  engine::TargetGroup* group = _targetGroup.Get();
  // A list of members that are all gone counts as empty: the camera keeps its targets.
  if (!group || _entries.empty()) return;
  const auto same = [](const engine::TargetGroup::Target& a, const engine::TargetGroup::Target& b) {
    return a.target.Get() == b.target.Get() && a.weight == b.weight && a.radius == b.radius;
  };
  const auto& held = group->Targets();
  // The level refreshes the group every frame; the crowd is mostly the same one.
  if (std::equal(_entries.begin(), _entries.end(), held.begin(), held.end(), same)) return;
  group->SetTargets(_entries);
}

void CameraController::SetFollowOffsetZ(float offset) {
  engine::VirtualCamera* camera = _virtualCamera.Get();
  if (!camera) return;
  engine::TweenManager& tweens = engine::Engine::Current().Tweens();
  engine::TweenPtr tween = tweens.Make(kOffsetDuration, nullptr, nullptr);
  // The ends live in the tween and the tween dies with the camera, so the callable
  // holds two pointers and std::function keeps it without the heap.
  engine::Tween::Span* span = &tween->Values();
  span->from.z = camera->FollowOffset().z;
  span->to.z = offset;
  // std::lerp ends exactly on `offset`, whatever z the offset had.
  tween->SetCallbacks(nullptr, [camera, span](float eased, int) {
    glm::vec3 followOffset = camera->FollowOffset();
    followOffset.z = std::lerp(span->from.z, span->to.z, eased);
    camera->SetFollowOffset(followOffset);
  });
  tween->SetTarget(camera);
  tweens.Add(tween);
}

}  // namespace Controllers
