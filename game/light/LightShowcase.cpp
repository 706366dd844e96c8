/*
 * Wires the showcase scene once, in Start, and does nothing, not even start play, when no light is
 * assigned.
 */
#include "game/light/LightShowcase.h"

#include "engine/core/Engine.h"
#include "engine/core/FieldVisitor.h"
#include "game/core/EventManager.h"
#include "game/light/EnemyShoot.h"

void LightShowcase::Reflect(engine::FieldVisitor& v) {
  v("_trafficLight", _trafficLight)("_minGreenTime", _minGreenTime)("_maxGreenTime", _maxGreenTime)(
      "_minRedTime", _minRedTime)("_maxRedTime", _maxRedTime);
}

void LightShowcase::Start() {
  auto* light = _trafficLight.Get();
  if (!light) return;
  light->Initialize(_minGreenTime, _maxGreenTime, _minRedTime, _maxRedTime);
  // Reaches the shooters found at this moment; they subscribe before StartWork, so they are
  // listening when the light begins to run.
  for (auto* shooter : gameObject().GetEngine().FindObjectsOfType<Enemy::EnemyShoot>()) shooter->Initialize(light);
  EventManager::TriggerEvent(CustomEventType::OnGameplayStart);
  light->StartWork();
}
