#pragma once
// A sniper's trigger finger: 0.35 s of real time after the light turns red it shoots,
// every frame, its target while that crowd member runs. The hit lands on whatever
// crowd member the line of fire meets first, 0.2 s of real time after the shot; the
// bullet is only seen.
#include <memory>

#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "engine/render/ParticleSystem.h"
#include "game/light/SniperInspect.h"
#include "game/light/TrafficLights.h"

namespace Player {
class PlayerHealth;
}

namespace Enemy {

class EnemyShoot : public engine::Component {
  ENGINE_COMPONENT(EnemyShoot)
 public:
  using TrafficLights = UI::Traffic::TrafficLights;

  static constexpr float kRange = 1000;      // units, the longest shot
  static constexpr float kDamage = 9999;     // fatal for any crowd member
  static constexpr float kHitDelay = 0.2f;   // real seconds from shot to hit
  static constexpr float kAimHeight = 0.5f;  // units above the target's feet

  // Stores the level's light and listens to its changes until this shooter is destroyed.
  void Initialize(TrafficLights* trafficLight);
  bool IsReady() const { return _isCanShoot; }

  void Reflect(engine::FieldVisitor& v) override;

 protected:
  void Update() override;
  void OnDestroy() override;

 private:
  void OnColorChange(TrafficLights::ActiveColor color);
  void Shoot();
  bool IsCanShoot(engine::Transform& target) const;
  void SetBullet(const glm::vec3& aimPoint, Player::PlayerHealth& hit);
  // A bullet placed at `at`, shown: lent by the level's pool, or made from the template.
  engine::GameObject* TakeBullet(const glm::vec3& at);

  std::shared_ptr<engine::Template> _bulletTemplate;  // authored: the visible bullet
  engine::Ref<SniperInspect> _inspect;                // authored: where the target comes from
  engine::Ref<engine::Transform> _projectilePoint;    // authored: the muzzle, origin of ray and bullet
  engine::Ref<engine::ParticleSystem> _shootVFX;      // authored: the muzzle flash
  float _delayShoot = 0.35f;                          // real seconds from red to ready
  bool _isCanShoot = false;                           // not ready until the light first changes
  engine::Ref<TrafficLights> _trafficLight;           // set by Initialize
};

}  // namespace Enemy
