#pragma once
// The one persistent start-up component: it survives every scene load, caps the frame
// rate, applies the saved sound and vibration switches, starts the music, and owns
// the game's pause flag and time scale.
#include <functional>

#include "engine/core/Sequence.h"
#include "game/core/RegisteredSingleton.h"

class Core : public RegisteredSingleton<Core> {
  ENGINE_COMPONENT(Core)
 public:
  // Sets IsGameOnPause to (value == 0) and the engine's time scale to value.
  void SetTimeScale(float value);
  // Runs `action` once after `delay` seconds of game time, on this object.
  void ExecuteActionWithDelay(float delay, std::function<void()> action);

  bool IsGameOnPause = false;  // true while the time scale is 0

 protected:
  void Awake() override;
  void Start() override;

 private:
  engine::Sequence DelayedAction(float delay, std::function<void()> action);
};
