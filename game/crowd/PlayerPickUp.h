#pragma once
// A waiting character: grey and still until a crowd member touches its pick-up
// trigger, then it takes its colours, joins the crowd with a speed near the toucher's
// and moves to the "Player" layer. It joins once; there is no way back.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include "engine/physics/Collider.h"
#include "game/core/EventManager.h"
#include "game/crowd/PlayerGrayscale.h"
#include "game/crowd/PlayerMovement.h"
#include "game/light/TriggerObserver.h"

namespace Player {

class PlayerPickUp : public engine::Component {
  ENGINE_COMPONENT(PlayerPickUp)
 public:
  void Reflect(engine::FieldVisitor& v) override;
  bool IsPickedUp() const { return _isTriggering; }

 protected:
  void OnEnable() override;
  void Start() override;
  void OnDisable() override;

 private:
  void OnEnterTrigger(engine::Collider& coll);

  engine::Ref<PlayerMovement> _movement;
  engine::Ref<Controllers::TriggerObserver> _triggerObserver;
  engine::Ref<PlayerGrayscale> _grayscale;
  bool _isTriggering = false;
  KeptPayload _joined{"gameObject"};  // what OnAddPlayer carries when this character joins
};

}  // namespace Player
