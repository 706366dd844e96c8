#include "game/ui/UIWinScreen.h"

#include <algorithm>
#include <limits>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "game/core/EventManager.h"
#include "game/core/LevelController.h"
#include "game/core/LevelLogic.h"
#include "game/core/LevelStaticData.h"
#include "game/replay/Replay.h"
#include "game/save/SaveManager.h"
#include "game/ui/UISupport.h"

namespace UI {

namespace {
constexpr glm::vec4 kStarEarned{1.f, 0.8f, 0.22f, 1.f};
constexpr glm::vec4 kStarMissing{0.16f, 0.15f, 0.22f, 0.8f};

void ShowStars(const std::vector<engine::Ref<engine::ui::Image>>& stars, int32_t count) {
  for (size_t i = 0; i < stars.size(); ++i)
    if (auto* star = stars[i].Get()) star->SetColor(static_cast<int32_t>(i) < count ? kStarEarned : kStarMissing);
}

std::string OutOf(int32_t survivors, int32_t setOff) {
  return std::to_string(survivors) + " / " + std::to_string(setOff);
}

// The level this attempt built (after the authored ones, a random earlier one), whose
// data and record the win belongs to; without a level logic (a screens-only scene),
// the stored level number's.
struct Built {
  int32_t level = 1;
  LevelStaticData data;  // its defaults when the level has none
};

Built BuiltLevel() {
  Built built;
  if (!engine::Engine::HasCurrent()) return built;
  engine::Engine& engine = engine::Engine::Current();
  if (auto* logic = engine.FindObjectOfType<LevelLogic>(); logic && logic->LevelData()) {
    built.level = logic->LevelIndex();
    built.data = *logic->LevelData();
    return built;
  }
  if (LevelController* levels = LevelController::Instance()) built.level = levels->CurrentLevel();
  if (auto data =
          engine.Resources().TryLoad<LevelStaticData>(LevelLogic::StaticDataLevelPath + std::to_string(built.level)))
    built.data = *data;
  return built;
}

// Coins are a 32-bit balance: a sum past its ends stays at the end rather than wrapping.
int32_t ClampCoins(int64_t value) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}
}  // namespace

void UIWinScreen::Reflect(engine::FieldVisitor& v) {
  UIBase::Reflect(v);
  v("_coinHolder", _coinHolder)("_coinValueText", _coinValueText)("_nextButton", _nextButton)(
      "_watchButton", _watchButton)("_winImage", _winImage)("_glow", _glow)("_coinWinHolder", _coinWinHolder)(
      "_coinWinText", _coinWinText)("_imageBackground", _imageBackground);
  v("_stars", _stars)("_survivorsHolder", _survivorsHolder)("_survivorsText", _survivorsText)("_bestHolder",
                                                                                              _bestHolder);
  v("_bestLabel", _bestLabel)("_bestStars", _bestStars)("_bestText", _bestText)("_campaignScreen", _campaignScreen);
}

void UIWinScreen::OnEnable() {
  EventManager::AddListener(CustomEventType::OnWin, this, &UIWinScreen::OnWin);
  EventManager::AddListener(CustomEventType::OnCoinChange, this, &UIWinScreen::OnCoinChange);
  EventManager::AddListener(CustomEventType::OnPlayerChange, this, &UIWinScreen::OnPlayerChange);
  EventManager::AddListener(CustomEventType::OnGameplayStart, this, &UIWinScreen::OnGameplayStart);
}

void UIWinScreen::OnDisable() {
  EventManager::RemoveListener(CustomEventType::OnWin, this, &UIWinScreen::OnWin);
  EventManager::RemoveListener(CustomEventType::OnCoinChange, this, &UIWinScreen::OnCoinChange);
  EventManager::RemoveListener(CustomEventType::OnPlayerChange, this, &UIWinScreen::OnPlayerChange);
  EventManager::RemoveListener(CustomEventType::OnGameplayStart, this, &UIWinScreen::OnGameplayStart);
}

void UIWinScreen::Initialize() {
  UIBase::Initialize();
  if (auto* text = _coinValueText.Get()) text->SetText(CoinBalanceText());
  if (auto* button = _nextButton.Get()) button->onClick.Add(this, &UIWinScreen::OnNextButtonClick);
  if (auto* campaign = _campaignScreen.Get()) campaign->Initialize();
  if (auto* button = _watchButton.Get()) button->onClick.Add(this, &UIWinScreen::OnWatchButtonClick);
}

void UIWinScreen::Show() {
  UIBase::Show();
  PlayUISound("victory");
  if (auto* button = _nextButton.Get()) ScaleIn(*button, true);
  // The win just played is kept already when it is the level's best, so a first win
  // can be watched at once.
  if (auto* button = _watchButton.Get(); button && OnWatchBestRun && !bestRunFolder.empty()) {
    std::error_code ec;
    const int level = LevelController::Instance() ? LevelController::Instance()->CurrentLevel() : 1;
    if (std::filesystem::exists(BestRunFile(bestRunFolder, level), ec)) ScaleIn(*button, true);
  }
  if (auto* image = _winImage.Get()) ScaleIn(*image, true);
  if (auto* holder = _coinHolder.Get()) ScaleIn(*holder, true);
  if (auto* holder = _coinWinHolder.Get()) ScaleIn(*holder, true);
  if (auto* holder = _survivorsHolder.Get()) ScaleIn(*holder, true);
  if (auto* holder = _bestHolder.Get()) ScaleIn(*holder, true);
  // The stars land one after another.
  for (size_t i = 0; i < _stars.size(); ++i)
    if (auto* star = _stars[i].Get()) ScaleIn(*star, true)->SetDelay(0.15f * static_cast<float>(i + 1));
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
  if (auto* button = _watchButton.Get()) SnapOut(*button);
  if (auto* image = _winImage.Get()) SnapOut(*image);
  if (auto* holder = _coinHolder.Get()) SnapOut(*holder);
  if (auto* glow = _glow.Get())
    if (auto* image = glow->gameObject().GetComponent<engine::ui::Image>()) Fade(*image, 0.f, 0.f);
  if (auto* holder = _coinWinHolder.Get()) ScaleTo(holder->transform(), 0.f, 0.f, _animType);
  if (auto* holder = _survivorsHolder.Get()) SnapOut(*holder);
  if (auto* holder = _bestHolder.Get()) SnapOut(*holder);
  for (const auto& ref : _stars)
    if (auto* star = ref.Get()) SnapOut(*star);
  if (auto* image = _imageBackground.Get()) Fade(*image, 0.f, 0.f);
}

void UIWinScreen::OnWin(const EventPayload* payload) {
  const int32_t survivors = payload ? payload->GetInt("playerValue") : 0;
  const int32_t reward = ClampCoins(int64_t{survivors} * CoinsPerSurvivor);
  // Appended, not "+" + ...: g++ 12 at -O3 takes that for an overlapping copy.
  if (auto* text = _coinWinText.Get()) text->SetText(std::string("+").append(std::to_string(reward)));
  // The record first: the reward's save keeps both.
  RateWin(survivors);
  SaveCoin(reward);
  EventManager::TriggerEvent(CustomEventType::OnCoinChange);
}

void UIWinScreen::RateWin(int32_t survivors) {
  const Built built = BuiltLevel();
  const int32_t level = built.level;
  const LevelStaticData& rule = built.data;
  _result = {StarsFor(survivors, _setOff, rule.twoStarShare, rule.threeStarShare), survivors};

  const std::optional<LevelRecord> before = ReadBestRecord(level);
  _isNewBest = before && _result.Beats(*before);
  const bool keep = !before || _isNewBest;
  if (keep) WriteBestRecord(level, _result);
  const LevelRecord best = keep ? _result : *before;

  ShowStars(_stars, _result.stars);
  if (auto* text = _survivorsText.Get()) text->SetText(OutOf(survivors, _setOff));
  if (auto* label = _bestLabel.Get()) label->SetText(_isNewBest ? "New best!" : "BEST");
  ShowStars(_bestStars, best.stars);
  if (auto* text = _bestText.Get()) text->SetText(std::to_string(best.survivors));
}

void UIWinScreen::OnPlayerChange(const EventPayload* payload) {
  if (payload) _crowd = payload->GetInt("quantyti");
}

void UIWinScreen::OnGameplayStart(const EventPayload*) {
  if (_isStarted) return;
  _isStarted = true;
  _setOff = _crowd;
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

void UIWinScreen::OnWatchButtonClick() {
  PlayUISound("button");
  if (!OnWatchBestRun) return;
  OnWatchBestRun(LevelController::Instance() ? LevelController::Instance()->CurrentLevel() : 1);
}

void UIWinScreen::OnNextButtonClick() {
  PlayUISound("button");
  LevelController* levels = LevelController::Instance();
  // Once, as the last authored level is left behind: a run told to play one level
  // never leaves the campaign.
  if (auto* campaign = _campaignScreen.Get();
      campaign && levels && !LevelController::ForcedLevel && levels->CurrentLevel() == levels->NumberLevels()) {
    Hide();
    campaign->Show();
    return;
  }
  if (levels) levels->NextLevel();
  engine::SceneManagement::LoadScene(engine::SceneManagement::ActiveSceneName());
}

}  // namespace UI
