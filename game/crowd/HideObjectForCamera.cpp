#include "game/crowd/HideObjectForCamera.h"

#include <algorithm>

#include <glm/vec3.hpp>

#include "engine/core/FieldVisitor.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/InputSystem.h"

void HideObjectForCamera::Reflect(engine::FieldVisitor& v) {
  v("_maxPlayerSpeed", _maxPlayerSpeed)("_playerSpeedIncrement", _playerSpeedIncrement);
}

void HideObjectForCamera::Update() {
  if (!engine::Input::PointerHeld()) return;
  // The speed rises even on a frozen clock; only the step needs game time.
  _currentPlayerSpeed = std::clamp(_currentPlayerSpeed + _playerSpeedIncrement, 0.0f, std::max(0.0f, _maxPlayerSpeed));
  transform().Translate(glm::vec3(0.0f, 0.0f, _currentPlayerSpeed * engine::Time::DeltaTime()));
}
