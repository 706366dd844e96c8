/*
 * Registers the ten component types of the fight and the finish in one call.
 */
#include "game/fight/FightRegistration.h"

#include "engine/core/ComponentRegistry.h"
#include "game/fight/CheckPlayersField.h"
#include "game/fight/CrowdController.h"
#include "game/fight/Destroyer.h"
#include "game/fight/EnemyAnimator.h"
#include "game/fight/EnemyCrowd.h"
#include "game/fight/FightTrigger.h"
#include "game/fight/FighterSpawner.h"
#include "game/fight/FinishConfetti.h"
#include "game/fight/FinishTrigger.h"
#include "game/fight/PlayerFight.h"

// A new component needs its header included above and its own line here. Register is given only
// the type, so the name that content uses follows from the class and not from this list.
void RegisterFightComponents(engine::ComponentRegistry& registry) {
  registry.Register<CrowdController>();
  registry.Register<PlayerFight>();
  registry.Register<EnemyCrowd>();
  registry.Register<Enemy::Fighter::EnemyAnimator>();
  registry.Register<Controllers::FighterSpawner>();
  registry.Register<Controllers::FightTrigger>();
  registry.Register<FinishTrigger>();
  registry.Register<FinishConfetti>();
  registry.Register<Destroyer>();
  registry.Register<CheckPlayersField>();
}
