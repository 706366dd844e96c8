#include "game/ui/UIWinScreen.h"

#include <algorithm>
#include <limits>
#include <string>

#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "game/core/EventManager.h"
#include "game/core/LevelController.h"
#include "game/save/SaveManager.h"
#include "game/ui/UISupport.h"

namespace UI {

namespace {
// Coins are a 32-bit balance: a sum past its ends stays at the end rather than wrapping.
int32_t ClampCoins(int64_t value) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}
}  // namespace

void UIWinScreen::Reflect(engine::FieldVisitor& v) {
  UIBase::Reflect(v);
  v("_coinHolder", _coinHolder)("_coinValueText", _coinValueText)("_nextButton", _nextButton)("_winImage", _winImage)(
      "_glow", _glow)("_coinWinHolder", _coinWinHolder)("_coinWinText", _coinWinText)("_imageBackground",
                                                                                      _imageBackground);
}

void UIWinScreen::OnEnable() {
  EventManager::AddListener(CustomEventType::OnWin, this, &UIWinScreen::OnWin);
  EventManager::AddListener(CustomEventType::OnCoinChange, this, &UIWinScreen::OnCoinChange);
}

void UIWinScreen::OnDisable() {
  EventManager::RemoveListener(CustomEventType::OnWin, this, &UIWinScreen::OnWin);
  EventManager::RemoveListener(CustomEventType::OnCoinChange, this, &UIWinScreen::OnCoinChange);
}

void UIWinScreen::Initialize() {
  UIBase::Initialize();
  if (auto* text = _coinValueText.Get()) text->SetText(CoinBalanceText());
  if (auto* button = _nextButton.Get()) button->onClick.Add(this, &UIWinScreen::OnNextButtonClick);
}

void UIWinScreen::Show() {
  UIBase::Show();
  PlayUISound("victory");
  if (auto* button = _nextButton.Get()) ScaleIn(*button, true);
  if (auto* image = _winImage.Get()) ScaleIn(*image, true);
  if (auto* holder = _coinHolder.Get()) ScaleIn(*holder, true);
  if (auto* holder = _coinWinHolder.Get()) ScaleIn(*holder, true);
  if (auto* glow = _glow.Get()) {
    if (auto* image = glow->gameObject().GetComponent<engine::ui::Image>()) Fade(*image, 1.f, _durationAnim);
    // Half a turn every 10 s, each repetition adding the same half turn: a steady spin.
    // From the authored angle 0 a half turn is as short either way; the turn taken as
    // given keeps one direction through every repetition, where the engine's short-way
    // turn may start the first half turn the other way round.
    engine::Tweens::LocalRotate(glow->transform(), {0.f, 0.f, 180.f}, 10.f, engine::RotateMode::Fastest)
        ->SetEase(engine::Ease::Linear)
        .SetLoops(-1, engine::LoopType::Incremental)
        .SetUpdate(true);
    // Out to twice the size and back, once a second each way.
    ScaleTo(glow->transform(), 2.f, 1.f)->SetLoops(-1, engine::LoopType::Yoyo);
  }
  if (auto* image = _imageBackground.Get()) Fade(*image, 0.7f, _durationAnim);
}

void UIWinScreen::Hide() {
  UIBase::Hide();
  if (auto* button = _nextButton.Get()) SnapOut(*button);
  if (auto* image = _winImage.Get()) SnapOut(*image);
  if (auto* holder = _coinHolder.Get()) SnapOut(*holder);
  if (auto* glow = _glow.Get())
    if (auto* image = glow->gameObject().GetComponent<engine::ui::Image>()) Fade(*image, 0.f, 0.f);
  if (auto* holder = _coinWinHolder.Get()) ScaleTo(holder->transform(), 0.f, 0.f, _animType);
  if (auto* image = _imageBackground.Get()) Fade(*image, 0.f, 0.f);
}

void UIWinScreen::OnWin(const EventPayload* payload) {
  const int32_t survivors = payload ? payload->GetInt("playerValue") : 0;
  const int32_t reward = ClampCoins(int64_t{survivors} * CoinsPerSurvivor);
  if (auto* text = _coinWinText.Get()) text->SetText("+" + std::to_string(reward));
  SaveCoin(reward);
  EventManager::TriggerEvent(CustomEventType::OnCoinChange);
}

void UIWinScreen::SaveCoin(int32_t value) {
  SaveManager* save = SaveManager::Instance();
  if (!save) return;
  save->SetInt(SaveKey::CoinValue, ClampCoins(int64_t{save->GetInt(SaveKey::CoinValue, 0)} + value));
  save->Save();  // the reward is progress: a crash on the win screen must not lose it
}

void UIWinScreen::OnCoinChange(const EventPayload*) {
  if (auto* text = _coinValueText.Get()) text->SetText(CoinBalanceText());
}

void UIWinScreen::OnNextButtonClick() {
  PlayUISound("button");
  if (LevelController* levels = LevelController::Instance()) levels->NextLevel();
  engine::SceneManagement::LoadScene(engine::SceneManagement::ActiveSceneName());
}

}  // namespace UI
