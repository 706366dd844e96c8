/*
 * Registers the bullet's flight, its removal and the pool controller with the registry it is
 * handed, keeping no state.
 */
#include "game/light/LightPoolRegistration.h"

#include "engine/core/ComponentRegistry.h"
#include "game/light/BulletDestroy.h"
#include "game/light/BulletMoving.h"
#include "game/light/PoolController.h"

void RegisterLightPoolComponents(engine::ComponentRegistry& registry) {
  registry.Register<BulletMoving>();
  registry.Register<BulletDestroy>();
  registry.Register<PoolController>();
}
