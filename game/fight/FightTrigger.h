#pragma once
// A marker zone in a level that notes in the log when a crowd member walks into it.
#include "engine/core/Component.h"

namespace Controllers {

class FightTrigger : public engine::Component {
  ENGINE_COMPONENT(FightTrigger)
 public:
  void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace Controllers
