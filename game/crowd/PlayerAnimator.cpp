/*
 * Forwards game events to the animator found in Awake; without one, the calls do nothing.
 */
#include "game/crowd/PlayerAnimator.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"

namespace Player {

void PlayerAnimator::Awake() { _animator.Reset(gameObject().GetComponent<engine::Animator>()); }

void PlayerAnimator::Move(float value) {
  if (auto* a = _animator.Get()) a->SetFloat(BlendMove, value);
}

void PlayerAnimator::Idle() {
  if (auto* a = _animator.Get()) a->SetFloat(BlendMove, 0.0f);
}

void PlayerAnimator::OnFight() {
  if (auto* a = _animator.Get()) a->SetBool("Fight", true);
}

void PlayerAnimator::OffFight() {
  if (auto* a = _animator.Get()) a->SetBool("Fight", false);
}

void PlayerAnimator::Death() {
  if (auto* a = _animator.Get()) a->SetEnabled(false);
}

void PlayerAnimator::Victory() {
  auto* a = _animator.Get();
  if (!a) return;
  // Set before Play so the dance runs on real time from its start. No method here switches the
  // mode back.
  a->SetUpdateMode(engine::AnimatorUpdateMode::UnscaledTime);
  // The random start lies between 0.4 and 1.0, so two members rarely share a pose.
  a->Play("Victory", 0, engine::Random::Range(0.4f, 1.0f));
}

}  // namespace Player
