/*
 * Counts hit points down from _maxHp and reports what is left.
 */
#include "game/crowd/PlayerHealth.h"

#include "engine/core/FieldVisitor.h"

namespace Player {

void PlayerHealth::Reflect(engine::FieldVisitor& v) { v("_maxHp", _maxHp); }

void PlayerHealth::Awake() { _currentHp = _maxHp; }

void PlayerHealth::TakeDamage(float value) {
  if (_currentHp <= 0.0f) return;
  // From 10 points, two hits of 6 report 4 and then -2; a third is ignored.
  _currentHp -= value;
  OnHealthChange.Invoke(_currentHp);
}

}  // namespace Player
