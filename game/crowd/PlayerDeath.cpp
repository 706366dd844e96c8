#include "game/crowd/PlayerDeath.h"

#include <spdlog/spdlog.h>

#include "engine/core/Engine.h"
#include "engine/core/FieldVisitor.h"
#include "game/crowd/CharacterEffect.h"
#include "game/crowd/PlayerAnimator.h"
#include "game/crowd/PlayerHealth.h"
#include "game/crowd/PlayerMovement.h"
#include "game/crowd/PlayerRagdoll.h"
#include "game/services/VibrationManager.h"

namespace Player {

namespace {
// A missing reference is an authoring error: said once per step, and the step skipped.
template <class T>
T* Authored(const engine::Ref<T>& ref, const engine::GameObject& owner, const char* field) {
  if (T* target = ref.Get()) return target;
  spdlog::error("PlayerDeath on '{}': {} is not set", owner.Name(), field);
  return nullptr;
}
}  // namespace

void PlayerDeath::Reflect(engine::FieldVisitor& v) {
  v("_playerMove", _playerMove)("_playerAnimator", _playerAnimator)("_playerHealt", _playerHealt);
  v("_playerRagdoll", _playerRagdoll)("_characterEffect", _characterEffect);
}

void PlayerDeath::OnEnable() {
  // A sniper's zone subscribes every member it lists again at each entry into it, so
  // a member in play gathers a few dozen subscriptions; room for them is kept from here.
  OnDeath.Reserve(kDeathSubscriptions);
  if (PlayerHealth* health = Authored(_playerHealt, gameObject(), "_playerHealt")) {
    health->OnHealthChange.Remove(this, &PlayerDeath::OnHealthDeath);
    health->OnHealthChange.Add(this, &PlayerDeath::OnHealthDeath);
  }
}

void PlayerDeath::OnHealthDeath(float currentHealt) {
  // PlayerHealth reports nothing more once the points are at or below zero, so damage leads here
  // once.
  if (currentHealt <= 0.0f) Death(true);
}

void PlayerDeath::Death(bool isActivateRagdoll) {
  // Subscribers may do anything, so every later step reads its references afresh.
  engine::Ref<PlayerDeath> self(this);
  OnDeath.Invoke(&gameObject());
  // A subscriber may have destroyed this component, and then its members must not be touched.
  if (!self) return;
  if (PlayerMovement* move = Authored(_playerMove, gameObject(), "_playerMove")) move->Stop();
  if (PlayerAnimator* animator = Authored(_playerAnimator, gameObject(), "_playerAnimator")) animator->Death();
  if (CharacterEffect* effect = Authored(_characterEffect, gameObject(), "_characterEffect"))
    effect->ShowSplash(nullptr);
  if (isActivateRagdoll) {
    if (PlayerRagdoll* ragdoll = Authored(_playerRagdoll, gameObject(), "_playerRagdoll")) ragdoll->ActivateRagdoll();
  } else {
    // The splash has already left the character, so it is not removed along with it.
    gameObject().GetEngine().Destroy(&gameObject(), kRemoveDelay);
  }
  VibrationManager::Instance()->Vibrate();
}

}  // namespace Player
