#include "game/core/LevelTimer.h"

#include <cmath>
#include <cstdio>

#include "engine/core/Time.h"
#include "game/core/EventManager.h"

void LevelTimer::Initialize(int32_t timerDuration) {
  _timerDuration = timerDuration;
  _currentTimer = static_cast<float>(timerDuration);
  _isTimerWork = false;
}

std::string LevelTimer::Format(float t) {
  // The time runs out on the frame it drops below zero; the screen is replaced by
  // the lose screen in that frame, so show zero rather than minus signs.
  if (t < 0) t = 0;
  double minutes = std::floor(t / 60.0);
  double seconds = std::floor(std::fmod(static_cast<double>(t), 60.0));
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d", static_cast<int>(minutes), static_cast<int>(seconds));
  return text;
}

void LevelTimer::Update() {
  if (!_isTimerWork) return;
  _currentTimer -= engine::Time::DeltaTime();
  _timerPayload.Set("timerText", Format(_currentTimer));
  EventManager::TriggerEvent(CustomEventType::TimerChange, _timerPayload);
  if (_currentTimer <= 0 && !_isLose) {
    _isLose = true;
    EventManager::TriggerEvent(CustomEventType::OnLose);
  }
}
