#pragma once
// The level's countdown: counts down in game time while it runs, publishes the
// remaining time as "mm:ss" through TimerChange every running frame, and raises
// OnLose once when the time is up.
#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "game/core/EventPayload.h"

class LevelTimer : public engine::Component {
  ENGINE_COMPONENT(LevelTimer)
 public:
  void Initialize(int32_t timerDuration);
  void StartTimer() { _isTimerWork = true; }
  void StopTimer() { _isTimerWork = false; }

  bool IsRunning() const { return _isTimerWork; }
  float Remaining() const { return _currentTimer; }

  // "{0:00}:{1:00}" of whole minutes and seconds; a time below zero shows "00:00".
  static std::string Format(float seconds);

 protected:
  void Update() override;

 private:
  int32_t _timerDuration = 0;  // seconds
  float _currentTimer = 0;     // seconds left
  bool _isTimerWork = false;
  bool _isLose = false;  // the loss by time was raised; never reset in a run
  // Kept between frames: the text changes in place, so a running frame does not allocate.
  EventPayload _timerPayload{{"timerText", std::string()}};
};
