#include "game/ui/UISupport.h"

#include "engine/core/Time.h"
#include "game/core/Core.h"
#include "game/save/SaveManager.h"
#include "game/services/AudioManager.h"

namespace UI {

std::string CoinBalanceText() {
  SaveManager* save = SaveManager::Instance();
  return std::to_string(save ? save->GetInt(SaveKey::CoinValue, 0) : 0);
}

void PlayUISound(const std::string& id) {
  if (AudioManager* audio = AudioManager::Instance()) audio->PlaySound(id, 1.f, false, 2, 1.f);
}

void SetGameTimeScale(float value) {
  if (Core* core = Core::Instance())
    core->SetTimeScale(value);
  else
    engine::Time::SetTimeScale(value);
}

}  // namespace UI
