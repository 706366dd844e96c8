/*
 * Hands the registry eight component types: the light and UITraffic, the doll, the trigger relay,
 * the three sniper parts and the showcase driver. The bullet and pool types come from
 * RegisterLightPoolComponents, so content using both sets needs both calls.
 */
#include "game/light/LightRegistration.h"

#include "engine/core/ComponentRegistry.h"
#include "game/light/DollAnimator.h"
#include "game/light/EnemyLook.h"
#include "game/light/EnemyShoot.h"
#include "game/light/LightShowcase.h"
#include "game/light/SniperInspect.h"
#include "game/light/TrafficLights.h"
#include "game/light/TriggerObserver.h"
#include "game/light/UITraffic.h"

void RegisterLightComponents(engine::ComponentRegistry& registry) {
  registry.Register<UI::Traffic::TrafficLights>();
  registry.Register<UI::UITraffic>();
  registry.Register<Enemy::DollAnimator>();
  registry.Register<Controllers::TriggerObserver>();
  registry.Register<Enemy::SniperInspect>();
  registry.Register<Enemy::EnemyLook>();
  registry.Register<Enemy::EnemyShoot>();
  registry.Register<LightShowcase>();
}
