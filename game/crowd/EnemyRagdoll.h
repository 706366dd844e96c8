#pragma once
// An enemy's ragdoll: pushed toward world +Z, away from the oncoming crowd. Enemies
// that die in a fight do not fall as ragdolls; they use the set-up on creation only.
#include "game/crowd/CharacterRagdoll.h"

class EnemyRagdoll : public CharacterRagdoll {
  ENGINE_COMPONENT(EnemyRagdoll)
 public:
  // The switch, then a push of `_impulseForceAfterShoot` on the head toward world +Z.
  void ActivateRagdoll() override;
};
