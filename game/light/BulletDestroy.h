#pragma once
// A bullet's end. On arrival its trail and hit effect leave it, keeping their place
// in the world (the hit effect is switched on), and the bullet goes 0.2 s of game
// time later; the detached effects end by their own means (a Destroyer on each in the
// template). When any collider enters the bullet's trigger the bullet goes at the end
// of that frame, and effects still under it go with it.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

class BulletDestroy : public engine::Component {
  ENGINE_COMPONENT(BulletDestroy)
 public:
  static constexpr float kArrivalDelay = 0.2f;  // seconds of game time

  void Reflect(engine::FieldVisitor& v) override;

  // The arrival. A repeat changes nothing: the effects are already gone from the
  // bullet and the earliest removal stands.
  void Destroy();

  void OnTriggerEnter(engine::Collider& other) override;

 private:
  engine::Ref<engine::GameObject> _hitEffect;    // a child of the bullet; authored, may be absent
  engine::Ref<engine::GameObject> _trailEffect;  // a child of the bullet; authored, may be absent
};
