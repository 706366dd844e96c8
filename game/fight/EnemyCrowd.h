#pragma once
// An enemy of an enemy crowd: it strikes back when a crowd member comes at it and
// dies when that member's blow lands, leaving a splash, once.
#include "engine/animation/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/Ref.h"
#include "game/crowd/CharacterEffect.h"
#include "game/crowd/EnemyRagdoll.h"

class EnemyCrowd : public engine::Component {
  ENGINE_COMPONENT(EnemyCrowd)
 public:
  // Seconds of game time from the death to the removal of the enemy's object.
  static constexpr float DestroyDelay = 0.1f;

  void Reflect(engine::FieldVisitor& v) override;

  // A crowd member comes at this enemy: the fight animation (the punch of the blend).
  void Provoked();
  // The member's blow landed: animator off, splash left on the ground, the object
  // removed 0.1 s later. A second call does nothing.
  void Death();

  bool IsDeath() const { return _isDeath; }
  // The enemy crowd this enemy stands in, set by the crowd that spawned it: the count
  // of its death goes to that crowd alone.
  void SetCrowd(engine::GameObject* crowd) { _crowd.Reset(crowd); }
  engine::GameObject* Crowd() const { return _crowd.Get(); }

 protected:
  void Start() override;

 private:
  engine::Ref<engine::Animator> _animator;       // authored
  engine::Ref<Player::CharacterEffect> _effect;  // authored
  engine::Ref<EnemyRagdoll> _enemyRagdoll;       // found on this object on the first frame
  engine::Ref<engine::GameObject> _crowd;        // set by the spawning crowd
  bool _isDeath = false;
};
