#pragma once
// A sniper's visible bullet in flight: every frame it steps a fixed distance toward
// its target point (per frame, not scaled by the frame's duration) and, once within
// reach, hands over to BulletDestroy. It removes itself 1 s of game time after its
// first frame, arrived or not. It deals no damage: the sniper's scheduled hit does.
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/light/BulletDestroy.h"

class BulletMoving : public engine::Component {
  ENGINE_COMPONENT(BulletMoving)
 public:
  static constexpr float kLifetime = 1.0f;  // seconds of game time from the first frame

  void Reflect(engine::FieldVisitor& v) override;

  // The point to fly to; the sniper sets it right after creating the bullet.
  void SetTarget(const glm::vec3& targetPos) { _targetPos = targetPos; }
  const glm::vec3& Target() const { return _targetPos; }

 protected:
  void Start() override;
  void Update() override;

 private:
  void CheckReachTarget();

  engine::Ref<BulletDestroy> _destroy;  // the bullet's removal; authored
  float _bulletSpeed = 0.5f;            // units per frame
  float _minDistanceToGoal = 0.2f;      // compared with the squared distance to the target
  glm::vec3 _targetPos{0.0f};           // world point
};
