/*
 * Takes a character from waiting to crowd member through one trigger contact. Start parks the
 * movement and greys the body; the observer's OnEnter, subscribed only while this component is
 * enabled, later leads to the join, which undoes both and announces the character on the event
 * bus.
 */
#include "game/crowd/PlayerPickUp.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/physics/Collider.h"
#include "game/core/EventManager.h"
#include "game/crowd/PlayerGrayscale.h"
#include "game/crowd/PlayerHealth.h"
#include "game/crowd/PlayerMovement.h"
#include "game/light/TriggerObserver.h"
#include "game/services/VibrationManager.h"

namespace Player {

void PlayerPickUp::Reflect(engine::FieldVisitor& v) {
  v("_movement", _movement)("_triggerObserver", _triggerObserver)("_grayscale", _grayscale);
}

void PlayerPickUp::OnEnable() {
  if (auto* observer = _triggerObserver.Get()) observer->OnEnter.Add(this, &PlayerPickUp::OnEnterTrigger);
}

void PlayerPickUp::OnDisable() {
  if (auto* observer = _triggerObserver.Get()) observer->OnEnter.Remove(this, &PlayerPickUp::OnEnterTrigger);
}

void PlayerPickUp::Start() {
  // Speed 0 narrows the random draw to exactly 0.
  if (auto* movement = _movement.Get()) movement->SetParameters(PlayerMovement::State::Waiting, 0);
  if (auto* grayscale = _grayscale.Get()) grayscale->EnableGrayScale();
}

void PlayerPickUp::OnEnterTrigger(engine::Collider& coll) {
  if (_isTriggering) return;
  // A waiting character can stand in a sniper's line of fire; a body does not join.
  if (auto* health = gameObject().GetComponent<PlayerHealth>(); health && health->CurrentHp() <= 0) return;
  // Set before the other steps, so a further contact returns at the top and cannot announce the
  // character twice.
  _isTriggering = true;
  if (auto* grayscale = _grayscale.Get()) grayscale->DisableGrayscale();
  if (auto* observer = _triggerObserver.Get()) observer->gameObject().SetActive(false);
  if (auto* vibration = VibrationManager::Instance()) vibration->Vibrate();
  // Something without a movement of its own (a stray collider) passes on speed 0.
  auto* toucher = coll.gameObject().GetComponent<PlayerMovement>();
  float speed = toucher ? toucher->CurrentPlayerSpeed() : 0.f;
  // A toucher at 0.05 gives a draw from 0 to 0.05. Idle keeps the character in place until a held
  // pointer outlasts its start delay.
  if (auto* movement = _movement.Get()) movement->SetParameters(PlayerMovement::State::Idle, speed);
  gameObject().SetLayer(engine::Layers::Player);
  // Raised last, so listeners find the state, colours and layer already changed.
  _joined.Raise(CustomEventType::OnAddPlayer, engine::Ref<engine::GameObject>(&gameObject()));
}

}  // namespace Player
