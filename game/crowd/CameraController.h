#pragma once
// Drives the camera rig from the level logic: loads the live crowd into the group
// the virtual camera follows, and slides the camera's follow distance.
#include <cstddef>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/render/rig/TargetGroup.h"
#include "engine/render/rig/VirtualCamera.h"

namespace Controllers {

class CameraController : public engine::Component {
  ENGINE_COMPONENT(CameraController)
 public:
  void Reflect(engine::FieldVisitor& v) override;

  // Replaces the group's members with `target`, each with weight 1 and radius 2. An
  // empty list leaves the group as it was; members that are already gone are left out.
  void SetCameraGroups(const std::vector<engine::GameObject*>& target);
  void SetCameraGroups(const std::vector<engine::Ref<engine::GameObject>>& target);
  // Room for a crowd of `members` in the group and its scratch list, so that loading
  // a crowd up to that size takes nothing from the heap.
  void ReserveGroup(std::size_t members);
  // Tweens the z of the follow offset from its value now to `offset` over 2 s of game
  // time with the default easing; x and y stay as they are.
  void SetFollowOffsetZ(float offset);

 private:
  // Loads _entries into the group unless they are what it already holds.
  void LoadEntries();

  engine::Ref<engine::VirtualCamera> _virtualCamera;  // authored
  engine::Ref<engine::TargetGroup> _targetGroup;      // authored
  std::vector<engine::TargetGroup::Target> _entries;  // scratch, kept so a steady frame does not allocate
};

}  // namespace Controllers
