#include "game/fight/EnemyAnimator.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"

namespace Enemy::Fighter {

void EnemyAnimator::Awake() { _animator.Reset(gameObject().GetComponent<engine::Animator>()); }

void EnemyAnimator::IdleAnimation() {
  engine::Animator* animator = _animator.Get();
  if (!animator) return;
  // Whole numbers 1 to 4: the upper end of the integer range is excluded.
  animator->Play("Idle_" + std::to_string(engine::Random::Range(1, 5)));
  animator->SetSpeed(engine::Random::Range(0.85f, 1.5f));
}

}  // namespace Enemy::Fighter
