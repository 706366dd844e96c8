#include "game/services/VibrationManager.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/platform/Haptics.h"

VibrationManager* VibrationManager::Instance() {
  if (VibrationManager* registered = RegisteredSingleton::Instance()) return registered;
  // Belongs to no scene object, so nothing ever destroys it.
  static VibrationManager inert;
  inert._inert = true;
  return &inert;
}

void VibrationManager::Awake() {
  RegisteredSingleton::Awake();
  if (!IsRegistered()) return;
  // Only the registered manager is kept across loads: a copy authored into a scene
  // that is loaded again would otherwise pile up one persistent object per load.
  gameObject().GetEngine().DontDestroyOnLoad(&gameObject());
}

void VibrationManager::Update() {
  currentTimerValue += engine::Time::DeltaTime();
  if (currentTimerValue > intervalBetween) {
    IsVibrationPlaying = false;
    currentTimerValue = 0.f;
  }
}

void VibrationManager::Vibrate() { Pulse(false); }

void VibrationManager::VibrateHard() { Pulse(true); }

void VibrationManager::Pulse(bool hard) {
  if (_inert || IsVibrationPlaying) return;
  // With haptics switched off the library plays nothing, but the window is still taken.
  engine::Haptics::Shared().Play(hard ? engine::HapticKind::HeavyImpact : engine::HapticKind::Selection);
  IsVibrationPlaying = true;
}
