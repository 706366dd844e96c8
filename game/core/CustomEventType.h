#pragma once
// The game-wide events carried by the bus.
#include <cstdint>

enum class CustomEventType : int32_t {
  OnAddPlayer = 0,
  OnGameplayStart = 1,
  OnWin = 2,
  OnLose = 3,
  OnBuy = 4,
  Finish = 5,
  CrowdCount = 6,
  Fight = 7,
  TimerChange = 8,
  OnCoinChange = 9,
  OnPlayerChange = 10,
  OnFingerOnScreen = 11,
  OnSettings = 12,
};

const char* ToString(CustomEventType type);
