/*
 * Carries an enemy through its fight: being provoked starts the fight animation, and death is a
 * one-way step.
 */
#include "game/fight/EnemyCrowd.h"

#include "engine/core/Engine.h"

void EnemyCrowd::Reflect(engine::FieldVisitor& v) { v("_animator", _animator)("_effect", _effect); }

void EnemyCrowd::Start() { _enemyRagdoll.Reset(gameObject().GetComponent<EnemyRagdoll>()); }

void EnemyCrowd::Provoked() {
  engine::Animator* animator = _animator.Get();
  if (!animator) return;
  animator->SetTrigger("Fight");
  animator->SetFloat("Fight", 0.f);
}

void EnemyCrowd::Death() {
  if (_isDeath) return;
  // Set first, because the object lingers for 0.1 s and another member's blow may still reach it.
  _isDeath = true;
  if (engine::Animator* animator = _animator.Get()) animator->SetEnabled(false);
  if (Player::CharacterEffect* effect = _effect.Get()) effect->ShowSplash(nullptr);
  gameObject().GetEngine().Destroy(&gameObject(), DestroyDelay);
}
