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
  const float from = camera->FollowOffset().z;
  engine::Ref<engine::VirtualCamera> weak(camera);
  // std::lerp ends exactly on `offset`, whatever z the offset had.
  auto tween = std::make_shared<engine::Tween>(kOffsetDuration, nullptr, [weak, from, offset](float eased, int) {
    engine::VirtualCamera* cam = weak.Get();
    if (!cam) return;
    glm::vec3 followOffset = cam->FollowOffset();
    followOffset.z = std::lerp(from, offset, eased);
    cam->SetFollowOffset(followOffset);
  });
  tween->SetTarget(camera);
  engine::Engine::Current().Tweens().Add(tween);
}

}  // namespace Controllers
