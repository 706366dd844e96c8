#pragma once
// Turns the player's finger into running for one crowd member: while the pointer is
// held the member starts after its own short random delay and speeds up slowly along
// its facing; when the pointer lifts it slows to a stop within a few frames. It also
// carries the automatic run to the finish after a won fight, the freeze while the
// settings panel is open, and the stop at the finish and on a lost level.
//
// Speeds are per frame: a running member moves `_currentPlayerSpeed` units every
// frame, not scaled by the frame's duration, so a frozen game clock does not stop it.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Sequence.h"
#include "game/core/EventManager.h"
#include "game/core/EventPayload.h"
#include "game/crowd/PlayerAnimator.h"

namespace Player {

class PlayerMovement : public engine::Component {
  ENGINE_COMPONENT(PlayerMovement)
 public:
  // The crowd member's state for the whole game: snipers shoot only `Move`, pick-up
  // uses `Waiting`, and `Death` reads no input (the automatic run still works in it).
  enum class State : int32_t { Idle = 0, Move = 1, Death = 2, Waiting = 3 };

  void Reflect(engine::FieldVisitor& v) override;

  State PlayerState() const { return _state; }
  float CurrentPlayerSpeed() const { return _currentPlayerSpeed; }

  // No more automatic run, state Death, and a running slow-down is cancelled; the
  // speed is left as it is. Death, the start of a fight and a fight's StopMove use it.
  void Stop();
  // State <- state; speed <- a uniform draw between clamp(speed - 2, 0, speed) and
  // clamp(speed + 2, 0, speed), that is within [max(0, speed - 2), speed].
  void SetParameters(State state, float speed);
  // A member that came out of a fight alive runs on to the finish by itself.
  void StartMoveToFinish();
  // As the Finish event: speed 0, state Death, no automatic run.
  void Finish();

 protected:
  void Awake() override;
  void OnEnable() override;
  void Update() override;
  void OnDisable() override;

 private:
  // Handlers on the event bus, added while enabled.
  void OnFinis(const EventPayload* payload);
  void OnStop(const EventPayload* payload);
  void OnPause(const EventPayload* payload);
  void OnGameplayStart(const EventPayload* payload);

  void ResetParameters();
  engine::Sequence StopSequence();
  void MoveToFinish();
  void MovementDelayTimer();
  void Run();
  void RaiseFingerOnScreen(bool down);

  engine::Ref<PlayerAnimator> _playerAnimator;  // same character; authored
  float _maxPlayerSpeed = 7.5f;                 // units per frame, cap of the speed
  float _playerSpeedIncrement = 0.001f;         // units per frame, gained every running frame
  float _minDelayTime = 0.0f;                   // seconds, lower bound of the start delay; authored
  float _maxDelayTime = 0.0f;                   // seconds, upper bound of the start delay; authored
  float _currentPlayerSpeed = 0.0f;             // units per frame
  float _randomDelayTimeRange = 0.0f;           // seconds, this member's current start delay
  float _currentDelayTime = 0.0f;               // seconds the pointer has been held since the last reset
  State _state = State::Idle;
  engine::SequenceHandle _stopSequence;  // the running slow-down
  bool _isCanMoveToFinish = false;
  bool _isPause = false;                          // the settings panel is open
  bool _isGameplayStart = false;                  // set once per level, never cleared
  bool _isPressCarried = false;                   // play began under a press already down
  KeptPayload _fingerOnScreen{"fingerOnScreen"};  // what OnFingerOnScreen carries
};

}  // namespace Player
