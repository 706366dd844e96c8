#include "game/light/BulletMoving.h"

#include <glm/geometric.hpp>

#include "engine/core/Engine.h"
#include "engine/core/FieldVisitor.h"

void BulletMoving::Reflect(engine::FieldVisitor& v) {
  v("_destroy", _destroy)("_bulletSpeed", _bulletSpeed)("_minDistanceToGoal", _minDistanceToGoal);
}

void BulletMoving::Start() { gameObject().GetEngine().Destroy(&gameObject(), kLifetime); }

void BulletMoving::Update() {
  const glm::vec3 toTarget = _targetPos - transform().Position();
  const float distance = glm::length(toTarget);
  // Exactly on the point there is no direction to go; the bullet holds still.
  const glm::vec3 direction = distance > 1e-6f ? toTarget / distance : glm::vec3(0.0f);
  // Along the bullet's own axes; it keeps the identity rotation it was made with.
  transform().Translate(direction * _bulletSpeed);
  CheckReachTarget();
}

void BulletMoving::CheckReachTarget() {
  const glm::vec3 toTarget = _targetPos - transform().Position();
  if (glm::dot(toTarget, toTarget) < _minDistanceToGoal)
    if (BulletDestroy* destroy = _destroy.Get()) destroy->Destroy();
}
