#include "game/light/SniperInspect.h"

#include <algorithm>
#include <limits>

#include <glm/geometric.hpp>

#include "engine/core/FieldVisitor.h"
#include "engine/physics/Collider.h"
#include "game/crowd/PlayerDeath.h"

namespace Enemy {

void SniperInspect::Reflect(engine::FieldVisitor& v) { v("_triggerObserver", _triggerObserver)("_sniper", _sniper); }

engine::Transform* SniperInspect::GetTarget() const {
  engine::GameObject* target = _target.Get();
  return (target && !target->IsDestroyed()) ? &target->transform() : nullptr;
}

void SniperInspect::Awake() {
  _playersInField.reserve(kListRoom);
  _deathSubscriptions.reserve(kListRoom);
}

void SniperInspect::OnEnable() {
  if (auto* observer = _triggerObserver.Get()) {
    observer->OnEnter.Add(this, &SniperInspect::OnEnter);
    observer->OnExit.Add(this, &SniperInspect::OnExit);
  }
}

void SniperInspect::OnDisable() {
  if (auto* observer = _triggerObserver.Get()) {
    observer->OnEnter.Remove(this, &SniperInspect::OnEnter);
    observer->OnExit.Remove(this, &SniperInspect::OnExit);
  }
}

void SniperInspect::OnDestroy() {
  // The crowd members outlive a sniper only when the sniper alone is removed, but
  // their death notices must never call into a sniper that is gone.
  for (auto& death : _deathSubscriptions)
    if (auto* d = death.Get()) d->OnDeath.Remove(this, &SniperInspect::OnDeathPlayer);
  _deathSubscriptions.clear();
}

void SniperInspect::OnEnter(engine::Collider& other) {
  _playersInField.emplace_back(&other.gameObject());
  // Each listed member's death is heard once: a subscription stays until the sniper
  // goes, through the member's exits and entries, so one made again at every entry
  // would only grow the member's list of listeners.
  for (auto& listed : _playersInField) {
    engine::GameObject* player = listed.Get();
    if (!player) continue;
    auto* death = player->GetComponent<Player::PlayerDeath>();
    if (!death) continue;
    if (std::find(_deathSubscriptions.begin(), _deathSubscriptions.end(), death) != _deathSubscriptions.end()) continue;
    death->OnDeath.Add(this, &SniperInspect::OnDeathPlayer);
    _deathSubscriptions.emplace_back(death);
  }
}

void SniperInspect::OnExit(engine::Collider& other) {
  RemoveFirst(&other.gameObject());
  ClearTarget();
}

void SniperInspect::OnDeathPlayer(engine::GameObject* player) {
  // Every listing of the member goes, as many as it entered without leaving.
  std::erase_if(_playersInField, [player](const engine::Ref<engine::GameObject>& r) { return r.Get() == player; });
  ClearTarget();
}

void SniperInspect::RemoveFirst(const engine::GameObject* player) {
  auto it = std::find_if(_playersInField.begin(), _playersInField.end(),
                         [player](const engine::Ref<engine::GameObject>& r) { return r.Get() == player; });
  if (it != _playersInField.end()) _playersInField.erase(it);
}

void SniperInspect::ClearTarget() {
  if (_playersInField.empty()) _target.Reset();
}

void SniperInspect::Update() { SetTarget(); }

void SniperInspect::SetTarget() {
  // A member destroyed while listed, without an exit or a death notice, is forgotten
  // here rather than aimed at.
  if (std::erase_if(_playersInField, [](const engine::Ref<engine::GameObject>& r) { return !r || r->IsDestroyed(); }))
    ClearTarget();
  if (_playersInField.empty() || !_sniper) return;
  glm::vec3 from = _sniper->transform().Position();
  float best = std::numeric_limits<float>::infinity();
  engine::GameObject* nearest = nullptr;
  for (auto& listed : _playersInField) {
    float distance = glm::distance(from, listed->transform().Position());
    // Strictly smaller only: on a tie the member that entered first stays the target.
    if (distance < best) {
      best = distance;
      nearest = listed.Get();
    }
  }
  if (nearest) _target.Reset(nearest);
}

}  // namespace Enemy
