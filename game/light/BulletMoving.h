#pragma once
// A sniper's visible bullet in flight: from the frame after it is fired it steps a
// fixed distance toward its target point every frame (per frame, not scaled by the
// frame's duration) and, once within reach, hands over to BulletDestroy. Its flight
// lasts at most 1 s of game time from its first step, arrived or not. It deals no
// damage: the sniper's scheduled hit does. The same bullet flies again when its pool
// hands it out again.
#include <cstdint>

#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/light/BulletDestroy.h"

class BulletMoving : public engine::Component {
  ENGINE_COMPONENT(BulletMoving)
 public:
  static constexpr float kLifetime = 1.0f;  // seconds of game time from the first step

  void Reflect(engine::FieldVisitor& v) override;

  // Fires the bullet from where it stands toward a world point: the sniper calls it
  // right after placing a new bullet or one back from the pool. It first moves on the
  // next frame, as a bullet made this frame does.
  void SetTarget(const glm::vec3& targetPos);
  const glm::vec3& Target() const { return _targetPos; }

 protected:
  void Update() override;

 private:
  void CheckReachTarget();

  engine::Ref<BulletDestroy> _destroy;  // the bullet's removal; authored
  float _bulletSpeed = 0.5f;            // units per frame
  float _minDistanceToGoal = 0.2f;      // compared with the squared distance to the target
  glm::vec3 _targetPos{0.0f};           // world point
  int64_t _firedFrame = -1;             // the frame of the last SetTarget
  bool _flying = false;                 // has taken its first step since then
};
