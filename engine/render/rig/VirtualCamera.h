#pragma once
// A virtual camera: in LateUpdate it places the camera it drives at the followed
// group's centre plus a follow offset, easing toward that place with per-axis
// damping, pulls back along the offset when the group is too wide to fit the view,
// and, when asked, turns to look at the group. It drives the transform of the camera
// object named by "camera" (its own object when none), which the renderer reads.
//
// Authored as {"type": "VirtualCamera", "follow": {"ref": "/CrowdGroup:TargetGroup"},
//              "camera": {"ref": "/Main Camera"}, "followOffset": [0, 9, -11],
//              "damping": [0.3, 0.3, 0.3], "lookAtGroup": true, "lookAtOffset": [0, 0, 6],
//              "fieldOfView": 50, "framePadding": 1.2, "unscaledTime": false}.

#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/render/rig/TargetGroup.h"

namespace engine {

class FieldVisitor;

class VirtualCamera : public Component {
  ENGINE_COMPONENT(VirtualCamera)
 public:
  void Reflect(FieldVisitor& v) override;

  TargetGroup* Follow() const { return _follow.Get(); }
  void SetFollow(TargetGroup* group) { _follow.Reset(group); }

  // Offset of the camera from the group's centre, world axes (the course runs +Z).
  const glm::vec3& FollowOffset() const { return _followOffset; }
  void SetFollowOffset(const glm::vec3& offset) { _followOffset = offset; }

  // The place the camera heads for now, before damping; false while the group is empty.
  bool DesiredPosition(glm::vec3& out) const;
  // Jumps to the desired place at once on the next LateUpdate (no damping).
  void Snap() { _snapped = false; }
  // The transform this camera drives.
  Transform& Driven() const;

 protected:
  void LateUpdate() override;

 private:
  Ref<TargetGroup> _follow;
  Ref<Transform> _camera;  // none: this object
  glm::vec3 _followOffset{0.0f, 9.0f, -11.0f};
  glm::vec3 _damping{0.3f, 0.3f, 0.3f};  // seconds to cover 99% of the way, per axis; 0 is rigid
  bool _lookAtGroup = true;
  glm::vec3 _lookAtOffset{0.0f};  // added to the group's centre for aiming
  float _fieldOfView = 50.0f;     // degrees, vertical, for framing the group
  float _framePadding = 1.0f;     // bounding sphere to frame height; 0 keeps the offset's length
  bool _unscaledTime = false;     // damping on real time instead of game time
  bool _snapped = false;          // placed at least once since the last Snap
};

class ComponentRegistry;
// VirtualCamera and TargetGroup.
void RegisterCameraRigComponents(ComponentRegistry& registry);

}  // namespace engine
