/*
 * Ends a bullet in one of two ways: an arrival that frees its effects first, or a contact that
 * removes it as it is.
 */
#include "game/light/BulletDestroy.h"

#include "engine/core/Engine.h"
#include "engine/core/FieldVisitor.h"

void BulletDestroy::Reflect(engine::FieldVisitor& v) { v("_hitEffect", _hitEffect)("_trailEffect", _trailEffect); }

void BulletDestroy::Destroy() {
  // Each effect is checked separately, so one may be absent.
  if (engine::GameObject* trail = _trailEffect.Get()) trail->transform().SetParent(nullptr, true);
  if (engine::GameObject* hit = _hitEffect.Get()) {
    hit->SetActive(true);
    hit->transform().SetParent(nullptr, true);
  }
  gameObject().GetEngine().Destroy(&gameObject(), kArrivalDelay);
}

void BulletDestroy::OnTriggerEnter(engine::Collider&) { gameObject().GetEngine().Destroy(&gameObject()); }
