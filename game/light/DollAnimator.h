#pragma once
// The level's giant doll: turns to watch the crowd when the light turns red and turns
// away on green; from the first fight of the level on it no longer turns.
#include "engine/animation/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "game/light/TrafficLights.h"

class EventPayload;

namespace Enemy {

class DollAnimator : public engine::Component {
  ENGINE_COMPONENT(DollAnimator)
 public:
  using TrafficLights = UI::Traffic::TrafficLights;

  void TrafficColorChange(TrafficLights::ActiveColor color);
  // Bus handler of Fight: switches this component off, which drops both subscriptions.
  void OnFight(const EventPayload* parameters);

  void Reflect(engine::FieldVisitor& v) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void LeftTurn();   // to watch: faces the crowd
  void RightTurn();  // away: faces down the course
  void TurnTo(float yawDegrees);

  engine::Ref<engine::Transform> _body;     // authored: the turning body, which carries the animator
  float _animDuration = 0.5f;               // game seconds per turn
  engine::Ref<engine::Animator> _animator;  // looked up on _body each time this is enabled
};

}  // namespace Enemy
