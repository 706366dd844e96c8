#include "game/light/DollAnimator.h"

#include "engine/animation/Animator.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/Tween.h"
#include "game/core/EventManager.h"

namespace Enemy {

namespace {
constexpr float kWatchYaw = -180;  // faces -Z, toward the crowd coming down the course
constexpr float kAwayYaw = 0;      // faces +Z, away from it
}  // namespace

void DollAnimator::Reflect(engine::FieldVisitor& v) { v("_body", _body); }

void DollAnimator::OnEnable() {
  _animator.Reset(_body ? _body->gameObject().GetComponent<engine::Animator>() : nullptr);
  TrafficLights::OnColorChanged.Add(this, &DollAnimator::TrafficColorChange);
  EventManager::AddListener(CustomEventType::Fight, this, &DollAnimator::OnFight);
}

void DollAnimator::OnDisable() {
  TrafficLights::OnColorChanged.Remove(this, &DollAnimator::TrafficColorChange);
  EventManager::RemoveListener(CustomEventType::Fight, this, &DollAnimator::OnFight);
}

void DollAnimator::TrafficColorChange(TrafficLights::ActiveColor color) {
  if (color == TrafficLights::ActiveColor::RED)
    LeftTurn();
  else if (color == TrafficLights::ActiveColor::GREEN)
    RightTurn();
}

void DollAnimator::OnFight(const EventPayload*) { SetEnabled(false); }

void DollAnimator::LeftTurn() { TurnTo(kWatchYaw); }
void DollAnimator::RightTurn() { TurnTo(kAwayYaw); }

void DollAnimator::TurnTo(float yawDegrees) {
  if (auto* animator = _animator.Get()) animator->SetTrigger("Turn");
  engine::Transform* body = _body.Get();
  if (!body) return;
  // The body is put back on its stand first (a zero-length tween lands on the next
  // tween step), so a turn never starts from a pose the animation left displaced.
  engine::Tweens::LocalMove(*body, glm::vec3(0), 0);
  // Game time: the turn waits while the game is paused. Out-quad, the short way.
  engine::Tweens::Rotate(*body, glm::vec3(0, yawDegrees, 0), _animDuration, engine::RotateMode::Shortest);
}

}  // namespace Enemy
