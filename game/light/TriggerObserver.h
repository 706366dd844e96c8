#pragma once
// Relays the contacts of the trigger collider on its object to whoever subscribed:
// a sniper's watch zone, a waiting character's pick-up zone. Subscribers add and
// remove themselves on the two public events.
#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace Controllers {

class TriggerObserver : public engine::Component {
  ENGINE_COMPONENT(TriggerObserver)
 public:
  engine::Event<engine::Collider&> OnEnter;  // another collider entered the trigger
  engine::Event<engine::Collider&> OnExit;   // another collider left it

  void OnTriggerEnter(engine::Collider& other) override { OnEnter.Invoke(other); }
  void OnTriggerExit(engine::Collider& other) override { OnExit.Invoke(other); }
};

}  // namespace Controllers
