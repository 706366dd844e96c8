#pragma once
// The animator of an idle enemy fighter placed in a level: one of the four idle
// states at a random playback speed, so a group of fighters never moves in step.
#include "engine/animation/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace Enemy::Fighter {

class EnemyAnimator : public engine::Component {
  ENGINE_COMPONENT(EnemyAnimator)
 public:
  // Plays "Idle_1" to "Idle_4", picked at random, at a speed in [0.85, 1.5].
  void IdleAnimation();

 protected:
  void Awake() override;

 private:
  engine::Ref<engine::Animator> _animator;  // on this object, found on creation
};

}  // namespace Enemy::Fighter
