/*
 * Moves a camera transform after a target group. Each LateUpdate works out the desired place from
 * the group's bounding sphere, eases the driven transform toward it, and then aims from the new
 * position. While the group yields no sphere the camera stays as it is, and a pending snap waits.
 */
#include "engine/render/rig/VirtualCamera.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace engine {

namespace {

// ln(100): after `damping` seconds 1% of the distance is left.
constexpr float kResidualLog = 4.60517f;

// Share of the remaining distance to cover in this step. The exponential makes it independent of
// the frame rate for a target at rest: with damping 0.3, one step of 0.3 s covers 99%, and two of
// 0.15 s cover 90% each, leaving the same 1%. Zero, negative or NaN damping covers everything at
// once.
float DampFactor(float damping, float dt) {
  if (!(damping > 0.0f)) return 1.0f;
  return 1.0f - std::exp(-kResidualLog * dt / damping);
}

}  // namespace

void RegisterCameraRigComponents(ComponentRegistry& registry) {
  registry.Register<VirtualCamera>();
  registry.Register<TargetGroup>();
}

void VirtualCamera::Reflect(FieldVisitor& v) {
  v("follow", _follow)("camera", _camera)("followOffset", _followOffset)("damping", _damping);
  v("lookAtGroup", _lookAtGroup)("lookAtOffset", _lookAtOffset)("fieldOfView", _fieldOfView);
  v("framePadding", _framePadding)("unscaledTime", _unscaledTime);
}

Transform& VirtualCamera::Driven() const {
  Transform* camera = _camera.Get();
  return camera ? *camera : transform();
}

bool VirtualCamera::DesiredPosition(glm::vec3& out) const {
  TargetGroup* group = _follow.Get();
  if (!group) return false;
  auto sphere = group->BoundingSphere();
  if (!sphere) return false;
  glm::vec3 offset = _followOffset;
  float length = glm::length(offset);
  // An offset of almost no length has no direction to pull back along.
  if (_framePadding > 0.0f && length > 1e-4f) {
    // The distance at which the sphere fills the view's height, times the padding.
    float halfFov = glm::radians(std::clamp(_fieldOfView, 1.0f, 179.0f)) * 0.5f;
    float needed = sphere->radius * _framePadding / std::tan(halfFov);
    // Only ever lengthens the offset. Radius 10, padding 1 and 50 degrees need 10 / tan(25) = 21.4
    // units, so the default offset of length 14.2 grows by about 1.5.
    if (needed > length) offset *= needed / length;
  }
  out = sphere->center + offset;
  return true;
}

void VirtualCamera::LateUpdate() {
  glm::vec3 desired;
  if (!DesiredPosition(desired)) return;
  Transform& camera = Driven();
  glm::vec3 position = desired;
  // The first placement and the one after Snap skip the easing.
  if (_snapped) {
    float dt = _unscaledTime ? Time::UnscaledDeltaTime() : Time::DeltaTime();
    glm::vec3 current = camera.Position();
    for (int axis = 0; axis < 3; ++axis)
      position[axis] = current[axis] + (desired[axis] - current[axis]) * DampFactor(_damping[axis], dt);
  }
  _snapped = true;
  camera.SetPosition(position);
  if (_lookAtGroup) {
    // DesiredPosition succeeded above, which means _follow resolved and Center had a value; this
    // dereference relies on that. The aim uses the undamped centre, so turning has no easing of
    // its own.
    glm::vec3 aim = *_follow->Center() + _lookAtOffset;
    // When the aim point coincides with the camera there is no direction to face, so the rotation
    // is kept.
    if (glm::length(aim - position) > 1e-4f) camera.LookAt(aim);
  }
}

}  // namespace engine
