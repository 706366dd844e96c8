#include "game/light/BulletMoving.h"

#include <glm/geometric.hpp>

#include "engine/core/FieldVisitor.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

void BulletMoving::Reflect(engine::FieldVisitor& v) {
  v("_destroy", _destroy)("_bulletSpeed", _bulletSpeed)("_minDistanceToGoal", _minDistanceToGoal);
}

void BulletMoving::SetTarget(const glm::vec3& targetPos) {
  _targetPos = targetPos;
  _firedFrame = engine::Time::FrameCount();
  _flying = false;
  if (BulletDestroy* destroy = _destroy.Get()) destroy->Fired();
}

void BulletMoving::Update() {
  // A bullet back from the pool is updated in the frame it is fired, which a new one
  // is not; it waits for the next frame as well.
  if (engine::Time::FrameCount() == _firedFrame) return;
  BulletDestroy* destroy = _destroy.Get();
  if (destroy && !destroy->Shown()) return;  // vanished: waiting for its effects to end
  if (!_flying) {
    _flying = true;
    if (destroy) destroy->BeginFlight(kLifetime);
  }
  const glm::vec3 toTarget = _targetPos - transform().Position();
  const float distance = glm::length(toTarget);
  // Exactly on the point there is no direction to go; the bullet holds still.
  const glm::vec3 direction = distance > 1e-6f ? toTarget / distance : glm::vec3(0.0f);
  // Along the bullet's own axes; it keeps the identity rotation it was fired with.
  transform().Translate(direction * _bulletSpeed);
  CheckReachTarget();
}

void BulletMoving::CheckReachTarget() {
  const glm::vec3 toTarget = _targetPos - transform().Position();
  if (glm::dot(toTarget, toTarget) < _minDistanceToGoal)
    if (BulletDestroy* destroy = _destroy.Get()) destroy->Destroy();
}
