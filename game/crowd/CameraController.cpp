/*
 * Feeds the camera rig in two independent ways. SetCameraGroups rebuilds the target group's list
 * from the crowd; the overload for weak references resolves them and passes them to the pointer
 * overload. SetFollowOffsetZ hands a tween to the engine, which moves the offset over later
 * frames, after the call has returned.
 */
#include "game/crowd/CameraController.h"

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
  engine::TargetGroup* group = _targetGroup.Get();
  if (!group || target.empty()) return;
  std::vector<engine::TargetGroup::Target> entries;
  entries.reserve(target.size());
  for (engine::GameObject* member : target)
    if (member && !member->IsDestroyed()) entries.push_back({&member->transform(), kMemberWeight, kMemberRadius});
  // A list of members that are all gone counts as empty: the camera keeps its targets.
  if (entries.empty()) return;
  group->SetTargets(std::move(entries));
}

void CameraController::SetCameraGroups(const std::vector<engine::Ref<engine::GameObject>>& target) {
  std::vector<engine::GameObject*> members;
  members.reserve(target.size());
  // A reference whose object is gone becomes a null pointer here, which the other overload drops.
  for (const auto& member : target) members.push_back(member.Get());
  SetCameraGroups(members);
}

void CameraController::SetFollowOffsetZ(float offset) {
  engine::VirtualCamera* camera = _virtualCamera.Get();
  if (!camera) return;
  // Read once, so the tween runs between fixed ends: from -10 to -20, an eased value of 0.5 gives
  // -15.
  const float from = camera->FollowOffset().z;
  engine::Ref<engine::VirtualCamera> weak(camera);
  // std::lerp ends exactly on `offset`, whatever z the offset had.
  auto tween = std::make_shared<engine::Tween>(kOffsetDuration, nullptr, [weak, from, offset](float eased, int) {
    // The tween can outlive the camera, so each step looks it up again.
    engine::VirtualCamera* cam = weak.Get();
    if (!cam) return;
    // Reading the whole offset afresh keeps changes made to x and y during the tween.
    glm::vec3 followOffset = cam->FollowOffset();
    followOffset.z = std::lerp(from, offset, eased);
    cam->SetFollowOffset(followOffset);
  });
  tween->SetTarget(camera);
  engine::Engine::Current().Tweens().Add(tween);
}

}  // namespace Controllers
