/*
 * Helpers shared by the screens for coin text, sounds, time scale and dimming. The first three go
 * through a singleton and cope without it: the balance reads 0, the sound is skipped, and the time
 * scale goes straight to the engine.
 */
#include "game/ui/UISupport.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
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

void SetDimmed(engine::Transform& group, bool dimmed) {
  const float alpha = dimmed ? DimmedAlpha : 1.f;
  // Reaches every descendant but not the group's own image or text. Alpha is set, not multiplied,
  // so nested levels do not dim twice.
  for (engine::Transform* child : group.Children()) {
    engine::GameObject& go = child->gameObject();
    if (auto* image = go.GetComponent<engine::ui::Image>()) image->SetAlpha(alpha);
    if (auto* text = go.GetComponent<engine::ui::Text>()) text->SetAlpha(alpha);
    SetDimmed(*child, dimmed);
  }
}

}  // namespace UI
