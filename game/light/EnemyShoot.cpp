#include "game/light/EnemyShoot.h"

#include <glm/geometric.hpp>

#include "engine/core/Engine.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/Layers.h"
#include "engine/core/Transform.h"
#include "engine/core/Tween.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/ParticleSystem.h"
#include "game/crowd/PlayerHealth.h"
#include "game/crowd/PlayerMovement.h"
#include "game/light/BulletDestroy.h"
#include "game/light/BulletMoving.h"
#include "game/light/PoolController.h"
#include "game/light/SniperInspect.h"
#include "game/services/AudioManager.h"

namespace Enemy {

void EnemyShoot::Reflect(engine::FieldVisitor& v) {
  v("_bulletTemplate", _bulletTemplate)("_inspect", _inspect)("_projectilePoint", _projectilePoint)("_shootVFX",
                                                                                                    _shootVFX);
}

void EnemyShoot::Initialize(TrafficLights* trafficLight) {
  _trafficLight.Reset(trafficLight);
  TrafficLights::OnColorChanged.Add(this, &EnemyShoot::OnColorChange);
}

void EnemyShoot::OnDestroy() { TrafficLights::OnColorChanged.Remove(this, &EnemyShoot::OnColorChange); }

void EnemyShoot::OnColorChange(TrafficLights::ActiveColor color) {
  _isCanShoot = false;
  if (color == TrafficLights::ActiveColor::RED) {
    // Real time, so a paused clock does not hold the sniper back. A later change does
    // not cancel this: after red, green, red within 0.35 s the first red's call still
    // makes the sniper ready early in the second red. It dies with this shooter.
    engine::Ref<EnemyShoot> self(this);
    engine::Tweens::DelayedCall(
        _delayShoot,
        [self] {
          if (EnemyShoot* shooter = self.Get()) shooter->_isCanShoot = true;
        },
        true)
        ->SetTarget(this);
  } else {
    // Harmless: shooting also needs red.
    _isCanShoot = true;
  }
}

void EnemyShoot::Update() { Shoot(); }

bool EnemyShoot::IsCanShoot(engine::Transform& target) const {
  if (!_trafficLight || _trafficLight->ColorType() != TrafficLights::ActiveColor::RED) return false;
  auto* movement = target.gameObject().GetComponent<Player::PlayerMovement>();
  if (!movement || movement->PlayerState() != Player::PlayerMovement::State::Move) return false;
  return _isCanShoot;
}

void EnemyShoot::Shoot() {
  engine::Transform* target = _inspect ? _inspect->GetTarget() : nullptr;
  if (!target || !_projectilePoint || !IsCanShoot(*target)) return;

  glm::vec3 aimPoint = target->Position() + glm::vec3(0, kAimHeight, 0);
  glm::vec3 origin = _projectilePoint->Position();
  glm::vec3 toAim = aimPoint - origin;
  if (glm::dot(toAim, toAim) < 1e-12f) return;
  glm::vec3 direction = glm::normalize(toAim);

  // Whoever stands first in the line of fire takes the hit, not necessarily the
  // target; scenery in the way stops the shot.
  auto hit = engine::Physics::Raycast(origin, direction, kRange, engine::Layers::AllButIgnoreRaycast);
  if (!hit || !hit->collider) return;
  auto* health = hit->collider->gameObject().GetComponent<Player::PlayerHealth>();
  if (!health) return;

  if (auto* flash = _shootVFX.Get())
    if (!flash->IsPlaying()) flash->Play();
  if (AudioManager* audio = AudioManager::Instance()) audio->PlaySound("gun", 0.5f, false, 2, 1.f);
  SetBullet(aimPoint, *health);
}

engine::GameObject* EnemyShoot::TakeBullet(const glm::vec3& at) {
  if (!_bulletTemplate) return nullptr;
  // The level's pool lends its bullets when they are made from this sniper's template;
  // they come back once their effects are over, so a steady fight makes none.
  PoolController* pool = PoolController::Instance();
  const PoolInfo* info = pool ? pool->GetByType(PoolObjectType::Bullet) : nullptr;
  if (info && info->objectTemplate == _bulletTemplate)
    if (engine::GameObject* bullet = BulletDestroy::Lend(*pool, at)) return bullet;
  return gameObject().GetEngine().Instantiate(*_bulletTemplate, at, glm::identity<glm::quat>());
}

void EnemyShoot::SetBullet(const glm::vec3& aimPoint, Player::PlayerHealth& hit) {
  if (engine::GameObject* bullet = TakeBullet(_projectilePoint->Position()))
    if (auto* moving = bullet->GetComponent<BulletMoving>()) moving->SetTarget(aimPoint);
  // The damage does not ride on the bullet. It is dropped if the hit member is gone
  // by then (a level unloaded within 0.2 s).
  engine::Ref<Player::PlayerHealth> victim(&hit);
  engine::Tweens::DelayedCall(
      kHitDelay,
      [victim] {
        if (Player::PlayerHealth* health = victim.Get()) health->TakeDamage(kDamage);
      },
      true)
      ->SetTarget(&hit);
}

}  // namespace Enemy
