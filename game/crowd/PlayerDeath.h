#pragma once
// Turns a character's fall to zero hit points into its death, and runs a death
// ordered by the fight: tells OnDeath's subscribers, stops the character, freezes
// its pose, drops its splash on the ground, then lets the body fall as a ragdoll
// or removes the character 0.1 s later, and vibrates.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "game/crowd/CharacterEffect.h"
#include "game/crowd/PlayerAnimator.h"
#include "game/crowd/PlayerHealth.h"
#include "game/crowd/PlayerMovement.h"
#include "game/crowd/PlayerRagdoll.h"

namespace Player {

class PlayerDeath : public engine::Component {
  ENGINE_COMPONENT(PlayerDeath)
 public:
  static constexpr float kRemoveDelay = 0.1f;        // seconds of game time, a death without ragdoll
  static constexpr size_t kDeathSubscriptions = 16;  // OnDeath's room, kept from the first enable

  void Reflect(engine::FieldVisitor& v) override;

  // Every step runs on each call: a second call repeats them all, OnDeath included.
  void Death(bool isActivateRagdoll);

 protected:
  // Listens to the hit points each time it is enabled, once: a character taken from
  // the pool is enabled twice, and must still die once.
  void OnEnable() override;

 private:
  void OnHealthDeath(float currentHealt);

  engine::Ref<PlayerMovement> _playerMove;        // same character; authored
  engine::Ref<PlayerAnimator> _playerAnimator;    // authored
  engine::Ref<PlayerHealth> _playerHealt;         // authored
  engine::Ref<PlayerRagdoll> _playerRagdoll;      // authored
  engine::Ref<CharacterEffect> _characterEffect;  // authored

 public:
  // Called with the dying character's scene object, subscribers in subscription order.
  engine::Event<engine::GameObject*> OnDeath;
};

}  // namespace Player
