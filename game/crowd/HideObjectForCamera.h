#pragma once
// Moves its object forward while the pointer is held: speeding up on every held
// frame, stepping by the frame's game time, with no start delay and no slow-down
// (it stops the moment the finger lifts and keeps its speed for the next press).
#include "engine/core/Component.h"

class HideObjectForCamera : public engine::Component {
  ENGINE_COMPONENT(HideObjectForCamera)
 public:
  void Reflect(engine::FieldVisitor& v) override;
  float CurrentPlayerSpeed() const { return _currentPlayerSpeed; }

 protected:
  void Update() override;

 private:
  float _maxPlayerSpeed = 7.5f;          // units per second, cap of the speed
  float _playerSpeedIncrement = 0.001f;  // units per second, gained every held frame
  float _currentPlayerSpeed = 0.0f;      // units per second
};
