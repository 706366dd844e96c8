#include "game/core/Core.h"

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/platform/Haptics.h"
#include "game/save/SaveManager.h"
#include "game/services/AudioManager.h"

void Core::Awake() {
  RegisteredSingleton::Awake();
  if (!IsRegistered()) {
    // A copy authored into a scene that loads again goes away with everything on it;
    // switched off first, so nothing else on it wakes, starts or updates meanwhile.
    gameObject().SetActive(false);
    engine::Engine::Current().Destroy(&gameObject());
    return;
  }
  engine::Engine::Current().DontDestroyOnLoad(&gameObject());
}

void Core::Start() {
  if (!IsRegistered()) return;
  engine::Time::SetTargetFrameRate(60);
  SaveManager* save = SaveManager::Instance();
  bool vibration = save ? save->GetBool(SaveKey::VibrationState, true) : true;
  bool sound = save ? save->GetBool(SaveKey::SoundState, true) : true;
  engine::Haptics::Shared().SetHapticsEnabled(vibration);
  if (AudioManager* audio = AudioManager::Instance()) {
    audio->SetAudioActive(sound);
    audio->PlayMusic("Background", 0.7f, 1.f);
  }
}

void Core::SetTimeScale(float value) {
  IsGameOnPause = value == 0.f;
  engine::Time::SetTimeScale(value);
}

void Core::ExecuteActionWithDelay(float delay, std::function<void()> action) {
  StartSequence(DelayedAction(delay, std::move(action)));
}

engine::Sequence Core::DelayedAction(float delay, std::function<void()> action) {
  co_await engine::WaitForSeconds(delay);
  action();
}
