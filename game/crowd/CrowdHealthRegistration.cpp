/*
 * Adds the component types of this group to the caller's registry, one call per type, so a new
 * component here needs its own line as well as its include.
 */
#include "game/crowd/CrowdHealthRegistration.h"

#include "engine/core/ComponentRegistry.h"
#include "game/crowd/CharacterEffect.h"
#include "game/crowd/EnemyRagdoll.h"
#include "game/crowd/PlayerDeath.h"
#include "game/crowd/PlayerHealth.h"
#include "game/crowd/PlayerRagdoll.h"
#include "game/crowd/RagdollShowcase.h"
#include "game/crowd/Splash.h"

void RegisterCrowdHealthComponents(engine::ComponentRegistry& registry) {
  registry.Register<Player::PlayerHealth>();
  registry.Register<Player::PlayerDeath>();
  // CharacterRagdoll is not registered: it has no ENGINE_COMPONENT of its own and serves as a base
  // class.
  registry.Register<Player::PlayerRagdoll>();
  registry.Register<EnemyRagdoll>();
  registry.Register<Player::CharacterEffect>();
  registry.Register<Splash>();
  registry.Register<RagdollShowcase>();
}
