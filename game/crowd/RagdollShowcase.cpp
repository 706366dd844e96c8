/*
 * Runs one sequence that waits, lists the targets and damages them in turn; with the default times
 * the hits fall at about 0.5, 0.6 and 0.7 s.
 */
#include "game/crowd/RagdollShowcase.h"

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/Ref.h"
#include "game/crowd/PlayerHealth.h"

void RagdollShowcase::Reflect(engine::FieldVisitor& v) {
  v("_delay", _delay)("_interval", _interval)("_damage", _damage);
}

void RagdollShowcase::Start() { StartSequence(ShootAll()); }

engine::Sequence RagdollShowcase::ShootAll() {
  co_await engine::WaitForSeconds(_delay);
  // Refs, not plain pointers, because a target may be gone after the waits between hits.
  std::vector<engine::Ref<Player::PlayerHealth>> targets;
  for (Player::PlayerHealth* health : gameObject().GetEngine().FindObjectsOfType<Player::PlayerHealth>())
    targets.emplace_back(health);
  for (const auto& target : targets) {
    if (Player::PlayerHealth* health = target.Get()) health->TakeDamage(_damage);
    co_await engine::WaitForSeconds(_interval);
  }
}
