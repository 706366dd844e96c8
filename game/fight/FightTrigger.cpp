/*
 * Writes a log line when a collider's object tagged Player enters, and changes nothing else.
 */
#include "game/fight/FightTrigger.h"

#include <spdlog/spdlog.h>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"

namespace Controllers {

void FightTrigger::OnTriggerEnter(engine::Collider& other) {
  if (other.gameObject().CompareTag("Player")) spdlog::info("Fight");
}

}  // namespace Controllers
