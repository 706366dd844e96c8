/*
 * Registers the level-flow, save and crowd components with the engine's registry, one Register
 * call per type. The type is passed as a template argument, so each component's full header is
 * included here.
 */
#include "game/core/CoreRegistration.h"

#include "engine/core/ComponentRegistry.h"
#include "game/core/Core.h"
#include "game/core/EventManager.h"
#include "game/core/Level.h"
#include "game/core/LevelController.h"
#include "game/core/LevelLogic.h"
#include "game/core/LevelTheme.h"
#include "game/core/LevelTimer.h"
#include "game/core/LoadScreenController.h"
#include "game/core/PlayersController.h"
#include "game/crowd/PlayerGrayscale.h"
#include "game/crowd/PlayerPickUp.h"
#include "game/save/SaveManager.h"

// LevelStaticData has no entry: it is a data asset loaded through Resources, not a component.
void RegisterCoreComponents(engine::ComponentRegistry& r) {
  r.Register<EventManager>();
  r.Register<Core>();
  r.Register<SaveManager>();
  r.Register<LoadScreenController>();
  r.Register<LevelController>();
  r.Register<LevelLogic>();
  r.Register<LevelTimer>();
  r.Register<LevelTheme>();
  r.Register<Level>();
  r.Register<PlayersController>();
  // Waiting characters join through the level flow's OnAddPlayer.
  r.Register<Player::PlayerPickUp>();
  r.Register<Player::PlayerGrayscale>();
}
