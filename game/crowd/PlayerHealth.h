#pragma once
// A character's hit points. Damage reports the remaining points to OnHealthChange;
// PlayerDeath listens and turns zero or below into a death. Nothing heals.
#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace Player {

class PlayerHealth : public engine::Component {
  ENGINE_COMPONENT(PlayerHealth)
 public:
  void Reflect(engine::FieldVisitor& v) override;

  // Subtracts `value` while any hit points are left, then reports the rest; damage
  // to a character at or below zero changes nothing and reports nothing.
  void TakeDamage(float value);

  float MaxHp() const { return _maxHp; }
  float CurrentHp() const { return _currentHp; }

 protected:
  void Awake() override;

 private:
  float _maxHp = 0.0f;      // starting hit points; authored
  float _currentHp = 0.0f;  // set from _maxHp on creation

 public:
  // Called with the remaining hit points after each damage.
  engine::Event<float> OnHealthChange;
};

}  // namespace Player
