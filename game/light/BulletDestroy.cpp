#include "game/light/BulletDestroy.h"

#include "engine/core/Engine.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace {
// The engine's tolerance for a delayed destruction that has come due, so a bullet
// vanishes on the frame its destruction would have come.
constexpr double kDueEpsilon = 1e-6;

// Counts a running timer down by this frame's game time; true when it has run out.
bool CountDown(float& left) {
  if (left < 0) return false;
  left -= engine::Time::DeltaTime();
  return left <= kDueEpsilon;
}
}  // namespace

void BulletDestroy::Reflect(engine::FieldVisitor& v) { v("_hitEffect", _hitEffect)("_trailEffect", _trailEffect); }

engine::GameObject* BulletDestroy::Lend(PoolController& pool, const glm::vec3& at) {
  engine::GameObject* bullet = pool.GetPoolObject(PoolObjectType::Bullet);
  if (!bullet) return nullptr;
  bullet->transform().SetPosition(at);
  bullet->transform().SetRotation(glm::quat(1, 0, 0, 0));
  bullet->SetActive(true);
  if (auto* destroy = bullet->GetComponent<BulletDestroy>()) destroy->_pool.Reset(&pool);
  return bullet;
}

void BulletDestroy::Awake() {
  _renderer.Reset(gameObject().GetComponent<engine::MeshRenderer>());
  _collider.Reset(gameObject().GetComponent<engine::Collider>());
  if (engine::GameObject* trail = _trailEffect.Get()) {
    _trail.Reset(trail->GetComponent<engine::TrailRenderer>());
    _trailPosition = trail->transform().LocalPosition();
    _trailRotation = trail->transform().LocalRotation();
  }
  if (engine::GameObject* hit = _hitEffect.Get()) {
    _burst.Reset(hit->GetComponent<engine::ParticleSystem>());
    _hitPosition = hit->transform().LocalPosition();
    _hitRotation = hit->transform().LocalRotation();
  }
}

void BulletDestroy::Fired() {
  _flightLeft = -1;
  _arrivalLeft = -1;
  _vanishDue = false;
  // A trail switched on before the first step would start its ribbon at the muzzle.
  if (engine::TrailRenderer* trail = _trail.Get()) trail->SetEmitting(false);
}

void BulletDestroy::BeginFlight(float lifetime) {
  _flightLeft = lifetime;
  if (engine::TrailRenderer* trail = _trail.Get()) trail->SetEmitting(true);
}

void BulletDestroy::Destroy() {
  if (_vanished) return;
  if (engine::GameObject* trail = _trailEffect.Get()) trail->transform().SetParent(nullptr, true);
  if (engine::GameObject* hit = _hitEffect.Get()) {
    if (!hit->ActiveSelf()) {
      // Its first switching on bursts by itself (play on awake); a later one, from the
      // pool, is told to.
      engine::ParticleSystem* burst = _burst.Get();
      const int played = burst ? burst->PlayCount() : 0;
      hit->SetActive(true);
      if (burst && burst->PlayCount() == played) burst->Play();
    }
    hit->transform().SetParent(nullptr, true);
  }
  if (_arrivalLeft < 0) _arrivalLeft = kArrivalDelay;
}

void BulletDestroy::OnTriggerEnter(engine::Collider&) { _vanishDue = !_vanished; }

void BulletDestroy::LateUpdate() {
  if (!_vanished) {
    // Both run down every frame, as two delayed destructions would; the first to run
    // out ends the bullet.
    const bool flightOver = CountDown(_flightLeft);
    const bool arrivalOver = CountDown(_arrivalLeft);
    if (flightOver || arrivalOver || _vanishDue) Vanish();
  }
  if (_vanished && EffectsDone()) Recycle();
}

void BulletDestroy::Vanish() {
  _vanished = true;
  _vanishDue = false;
  _flightLeft = -1;
  _arrivalLeft = -1;
  ShowParts(false);
  // Effects still under the bullet go with it.
  for (engine::GameObject* effect : {_trailEffect.Get(), _hitEffect.Get()})
    if (effect && effect->transform().Parent() == &transform()) effect->SetActive(false);
}

bool BulletDestroy::EffectsDone() const {
  // A trail that left the bullet stands still and its ribbon ages away to a single
  // point, which is not drawn; a hit effect's burst ends with its last particle.
  const engine::GameObject* trail = _trailEffect.Get();
  if (trail && trail->ActiveInHierarchy() && _trail && _trail->GetTrail().IsVisible()) return false;
  const engine::GameObject* hit = _hitEffect.Get();
  if (hit && hit->ActiveInHierarchy() && _burst && _burst->IsPlaying()) return false;
  return true;
}

void BulletDestroy::Recycle() {
  PoolController* pool = _pool.Get();
  if (!pool) {
    engine::Engine& engine = gameObject().GetEngine();
    engine.Destroy(_trailEffect.Get());
    engine.Destroy(_hitEffect.Get());
    engine.Destroy(&gameObject());
    return;
  }
  // Out of play first, so putting it back together disturbs nothing in the world.
  pool->ReturnToPool(&gameObject(), PoolObjectType::Bullet);
  if (engine::GameObject* trail = _trailEffect.Get()) {
    trail->transform().SetParent(&transform(), false);
    trail->transform().SetLocalPosition(_trailPosition);
    trail->transform().SetLocalRotation(_trailRotation);
    trail->SetActive(true);
  }
  if (engine::GameObject* hit = _hitEffect.Get()) {
    hit->SetActive(false);
    hit->transform().SetParent(&transform(), false);
    hit->transform().SetLocalPosition(_hitPosition);
    hit->transform().SetLocalRotation(_hitRotation);
  }
  ShowParts(true);
  _vanished = false;
  _pool.Reset();
}

void BulletDestroy::ShowParts(bool shown) {
  if (engine::MeshRenderer* renderer = _renderer.Get()) renderer->SetEnabled(shown);
  if (engine::Collider* collider = _collider.Get()) collider->SetEnabled(shown);
}
