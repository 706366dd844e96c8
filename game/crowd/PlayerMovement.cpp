#include "game/crowd/PlayerMovement.h"

#include <spdlog/spdlog.h>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <utility>

#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/InputSystem.h"
#include "game/core/EventManager.h"

namespace Player {

namespace {

// Deceleration: this much speed is taken every step, one step per 0.005 s of game
// time (one frame at ordinary frame rates).
constexpr float kStopDecrement = 0.05f;
constexpr double kStopStep = 0.005;

// Clamp that stays defined when `hi` < `lo` (a negative speed handed to
// SetParameters): below `lo` gives `lo`, otherwise above `hi` gives `hi`.
float Clamp(float value, float lo, float hi) {
  if (value < lo) return lo;
  if (value > hi) return hi;
  return value;
}

}  // namespace

void PlayerMovement::Reflect(engine::FieldVisitor& v) {
  v("_playerAnimator", _playerAnimator)("_maxPlayerSpeed", _maxPlayerSpeed);
  v("_playerSpeedIncrement", _playerSpeedIncrement)("_minDelayTime", _minDelayTime)("_maxDelayTime", _maxDelayTime);
}

void PlayerMovement::Awake() { ResetParameters(); }

void PlayerMovement::OnEnable() {
  EventManager::AddListener(CustomEventType::Finish, this, &PlayerMovement::OnFinis);
  EventManager::AddListener(CustomEventType::OnLose, this, &PlayerMovement::OnStop);
  EventManager::AddListener(CustomEventType::OnSettings, this, &PlayerMovement::OnPause);
  EventManager::AddListener(CustomEventType::OnGameplayStart, this, &PlayerMovement::OnGameplayStart);
}

void PlayerMovement::OnDisable() {
  EventManager::RemoveListener(CustomEventType::Finish, this, &PlayerMovement::OnFinis);
  EventManager::RemoveListener(CustomEventType::OnLose, this, &PlayerMovement::OnStop);
  EventManager::RemoveListener(CustomEventType::OnSettings, this, &PlayerMovement::OnPause);
  EventManager::RemoveListener(CustomEventType::OnGameplayStart, this, &PlayerMovement::OnGameplayStart);
}

void PlayerMovement::Stop() {
  _isCanMoveToFinish = false;
  _state = State::Death;
  CancelSequence(_stopSequence);
}

void PlayerMovement::SetParameters(State state, float speed) {
  _state = state;
  _currentPlayerSpeed = engine::Random::Range(Clamp(speed - 2.0f, 0.0f, speed), Clamp(speed + 2.0f, 0.0f, speed));
}

void PlayerMovement::StartMoveToFinish() { _isCanMoveToFinish = true; }

void PlayerMovement::Finish() {
  _isCanMoveToFinish = false;
  _currentPlayerSpeed = 0.0f;
  _state = State::Death;
}

// The handlers leave a running slow-down alone: a member still slowing when the
// level ends finds speed 0 at its next step and goes back to Idle.
void PlayerMovement::OnFinis(const EventPayload*) { Finish(); }

void PlayerMovement::OnStop(const EventPayload*) { Finish(); }

void PlayerMovement::OnPause(const EventPayload* payload) {
  _currentDelayTime = 0.0f;
  const bool* canMove = payload ? payload->Find<bool>("canMove") : nullptr;
  if (!canMove) {
    spdlog::error("PlayerMovement: OnSettings came without a boolean \"canMove\"; the pause stays {}",
                  _isPause ? "on" : "off");
    return;
  }
  _isPause = !*canMove;
}

void PlayerMovement::OnGameplayStart(const EventPayload*) {
  _isGameplayStart = true;
  // A press held on the start screen starts play and runs the crowd at once; its
  // down edge may have come before play, so the first frame of play takes it up.
  _isPressCarried = true;
}

void PlayerMovement::ResetParameters() {
  _currentDelayTime = 0.0f;
  _randomDelayTimeRange = engine::Random::Range(_minDelayTime, _maxDelayTime);
  CancelSequence(_stopSequence);
  _stopSequence = StartSequence(StopSequence());
}

engine::Sequence PlayerMovement::StopSequence() {
  // The run step keeps adding its increment while this takes 0.05 a step, so a
  // member slows by about 0.049 a frame and stays in Move until it stands.
  while (_currentPlayerSpeed > 0.0f) {
    _currentPlayerSpeed -= kStopDecrement;
    co_await engine::WaitForSeconds(kStopStep);
  }
  _currentPlayerSpeed = 0.0f;
  _state = State::Idle;
}

void PlayerMovement::Update() {
  if (!_isGameplayStart || _isPause) return;
  if (_isCanMoveToFinish) MoveToFinish();
  if (_state == State::Death || _state == State::Waiting) return;

  // The frame the pointer goes down is also a held frame: the delay counts from it.
  const bool carried = std::exchange(_isPressCarried, false);
  if (engine::Input::PointerDown() || (carried && engine::Input::PointerHeld())) RaiseFingerOnScreen(true);
  if (engine::Input::PointerHeld()) MovementDelayTimer();
  if (engine::Input::PointerUp()) {
    RaiseFingerOnScreen(false);
    ResetParameters();
  }
  Run();
}

void PlayerMovement::MoveToFinish() {
  _currentPlayerSpeed = Clamp(_currentPlayerSpeed + _playerSpeedIncrement, 0.0f, _maxPlayerSpeed);
  transform().Translate(glm::vec3(0.0f, 0.0f, _currentPlayerSpeed));
  if (auto* animator = _playerAnimator.Get()) animator->Move(_currentPlayerSpeed * 15.0f);
}

void PlayerMovement::MovementDelayTimer() {
  _currentDelayTime += engine::Time::DeltaTime();
  if (_currentDelayTime > _randomDelayTimeRange) {
    transform().SetRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    _state = State::Move;
  }
}

void PlayerMovement::Run() {
  if (_state == State::Move) {
    _currentPlayerSpeed = Clamp(_currentPlayerSpeed + _playerSpeedIncrement, 0.0f, _maxPlayerSpeed);
    transform().Translate(glm::vec3(0.0f, 0.0f, _currentPlayerSpeed));
  }
  if (auto* animator = _playerAnimator.Get()) animator->Move(_currentPlayerSpeed * 8.0f);
}

void PlayerMovement::RaiseFingerOnScreen(bool down) {
  _fingerOnScreen.Raise(CustomEventType::OnFingerOnScreen, down);
}

}  // namespace Player
