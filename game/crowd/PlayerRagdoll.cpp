/*
 * Extends the base ragdoll switch with a push on the head, when one is set.
 */
#include "game/crowd/PlayerRagdoll.h"

namespace Player {

void PlayerRagdoll::ActivateRagdoll() {
  CharacterRagdoll::ActivateRagdoll();
  if (engine::Rigidbody* head = _head.Get()) head->AddForce(glm::vec3(0, 0, 1) * -_impulseForceAfterShoot);
}

}  // namespace Player
