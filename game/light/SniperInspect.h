#pragma once
// A sniper's watch zone: the crowd members inside its trigger, in order of entry,
// and the choice of target, the listed member nearest to the sniper (whatever it is
// doing: a standing member nearer than a runner shields the runner).
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "game/crowd/PlayerDeath.h"
#include "game/light/TriggerObserver.h"

namespace Enemy {

class SniperInspect : public engine::Component {
  ENGINE_COMPONENT(SniperInspect)
 public:
  // The current target, or none when there is none or it no longer exists.
  engine::Transform* GetTarget() const;
  // Members in the zone in order of entry; one that entered twice stands twice.
  const std::vector<engine::Ref<engine::GameObject>>& PlayersInField() const { return _playersInField; }
  // The zone's trigger relay and the sniper it measures from (authored; none when missing).
  Controllers::TriggerObserver* Zone() const { return _triggerObserver.Get(); }
  engine::GameObject* Sniper() const { return _sniper.Get(); }

  void Reflect(engine::FieldVisitor& v) override;

  // Room kept in the lists from the start, so the members running in during play are
  // listed without growing them: the largest crowd with its joiners, twice over.
  static constexpr size_t kListRoom = 64;

 protected:
  void Awake() override;
  void OnEnable() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void OnEnter(engine::Collider& other);
  void OnExit(engine::Collider& other);
  void OnDeathPlayer(engine::GameObject* player);
  void ClearTarget();
  void SetTarget();
  void RemoveFirst(const engine::GameObject* player);

  engine::Ref<Controllers::TriggerObserver> _triggerObserver;  // authored: the zone's relay
  engine::Ref<engine::GameObject> _sniper;                     // authored: distances are measured from it
  engine::Ref<engine::GameObject> _target;                     // none at creation
  std::vector<engine::Ref<engine::GameObject>> _playersInField;
  // Every death notice this zone subscribed to (once per entry of every listed member),
  // so none of them outlives the sniper.
  std::vector<engine::Ref<Player::PlayerDeath>> _deathSubscriptions;
};

}  // namespace Enemy
