#pragma once
// Short haptic feedback on game events (a death, a character joining), at most one
// pulse per window of `intervalBetween` seconds of game time. The vibration setting
// drives the haptics library's own switch, so this manager never reads it.
#include "engine/core/FieldVisitor.h"
#include "game/core/RegisteredSingleton.h"

class VibrationManager : public RegisteredSingleton<VibrationManager> {
  ENGINE_COMPONENT(VibrationManager)
 public:
  // The registered manager. Never null: until one registers (or after it is gone)
  // callers get an inert stand-in that plays nothing, so
  // `VibrationManager::Instance()->Vibrate()` is always safe.
  static VibrationManager* Instance();
  // Whether a real manager is registered.
  static bool HasInstance() { return RegisteredSingleton::Instance() != nullptr; }

  void Reflect(engine::FieldVisitor& v) override { v("intervalBetween", intervalBetween); }

  // Registers itself when no manager is registered and then keeps its object across
  // scene loads. A later one stays unregistered, has no effect on callers and goes
  // with its scene.
  void Awake() override;
  // Advances the window; a vibration blocks others only until the window ends.
  void Update() override;

  // One selection tick, unless a vibration already happened in this window.
  void Vibrate();
  // The same with a heavy impact.
  void VibrateHard();

  bool IsVibrationPlaying = false;  // true from a vibration to the end of its window
  float currentTimerValue = 0.f;    // seconds of game time into the current window
  float intervalBetween = 0.1f;     // seconds, the window length

 private:
  void Pulse(bool hard);

  bool _inert = false;  // the stand-in Instance() hands out while none is registered
};
