#pragma once
// A bullet's end and its return. On arrival its trail and hit effect leave it,
// keeping their place in the world (the hit effect is switched on and bursts), and the
// bullet vanishes 0.2 s of game time later, or when its flight's second is over if
// that comes first. When any collider enters the bullet's trigger it vanishes at the
// end of that frame. Effects still under it vanish with it; those that left it play
// on where they are. Once the bullet and its effects have all vanished it goes back to
// the pool that handed it out, whole again, or is destroyed when none did.
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TrailRenderer.h"
#include "game/light/PoolController.h"

class BulletDestroy : public engine::Component {
  ENGINE_COMPONENT(BulletDestroy)
 public:
  static constexpr float kArrivalDelay = 0.2f;  // seconds of game time

  void Reflect(engine::FieldVisitor& v) override;

  // A bullet of the pool, placed at `at` with no rotation and switched on, to be
  // fired; it goes back to the pool by itself. None if the pool has no bullets' kind.
  static engine::GameObject* Lend(PoolController& pool, const glm::vec3& at);
  // Fired (by BulletMoving::SetTarget): shown, its trail waiting for the first step.
  void Fired();
  // Its first step (by BulletMoving): the flight's `lifetime` seconds start.
  void BeginFlight(float lifetime);
  // The arrival. A repeat changes nothing: the effects are already gone from the
  // bullet and the earliest end stands.
  void Destroy();
  // Not yet vanished: drawn, in the physics world and flying.
  bool Shown() const { return !_vanished; }

  void OnTriggerEnter(engine::Collider& other) override;

 protected:
  void Awake() override;
  void LateUpdate() override;

 private:
  void Vanish();
  bool EffectsDone() const;
  void Recycle();
  void ShowParts(bool shown);

  engine::Ref<engine::GameObject> _hitEffect;    // a child of the bullet; authored, may be absent
  engine::Ref<engine::GameObject> _trailEffect;  // a child of the bullet; authored, may be absent
  engine::Ref<PoolController> _pool;             // the lender; none for a bullet made from its template
  // Found on Awake: what vanishing switches off, and the effects' own parts.
  engine::Ref<engine::MeshRenderer> _renderer;
  engine::Ref<engine::Collider> _collider;
  engine::Ref<engine::TrailRenderer> _trail;
  engine::Ref<engine::ParticleSystem> _burst;
  glm::vec3 _trailPosition{0.0f};  // the effects' authored places under the bullet
  glm::quat _trailRotation{1, 0, 0, 0};
  glm::vec3 _hitPosition{0.0f};
  glm::quat _hitRotation{1, 0, 0, 0};
  // Seconds of game time left, counted down after each frame's updates as the
  // engine counts a delayed destruction; below 0 while not running.
  float _flightLeft = -1;
  float _arrivalLeft = -1;
  bool _vanishDue = false;  // a collider touched it this frame
  bool _vanished = false;
};
