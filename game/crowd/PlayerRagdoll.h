#pragma once
// A crowd member's ragdoll: a shot member falls back, against the direction of the run.
#include "game/crowd/CharacterRagdoll.h"

namespace Player {

class PlayerRagdoll : public CharacterRagdoll {
  ENGINE_COMPONENT(PlayerRagdoll)
 public:
  // The switch, then a push of `_impulseForceAfterShoot` on the head toward world -Z.
  void ActivateRagdoll() override;
};

}  // namespace Player
