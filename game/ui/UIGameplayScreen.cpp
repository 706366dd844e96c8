/*
 * Keeps the in-level display current by two routes: event listeners rewrite the coin, countdown
 * and crowd texts when something changes, while Update measures the crowd's leader and fills the
 * progress bar. OnEnable and OnDisable hold matching lists of listeners, so an entry added to one
 * needs its twin in the other. Show and Hide move the coin, countdown, light and progress holders
 * as one set, whereas a fight removes just the light and countdown. Widget references are tested
 * before use, so a field left unset in the scene costs only its own part of the display.
 */
#include "game/ui/UIGameplayScreen.h"

#include <string>

#include <algorithm>
#include <limits>

#include "engine/core/Engine.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "game/core/EventManager.h"
#include "game/core/PlayersController.h"
#include "game/ui/UISupport.h"

namespace UI {

void UIGameplayScreen::Reflect(engine::FieldVisitor& v) {
  UIBase::Reflect(v);
  v("_coinText", _coinText)("_coinHolder", _coinHolder)("_trafficLightHolder", _trafficLightHolder)(
      "_timerHolder", _timerHolder)("_timerText", _timerText)("_playerQuantityText", _playerQuantityText)(
      "_playerQuantityHolder", _playerQuantityHolder)("_progressHolder", _progressHolder)("_progressFill",
                                                                                          _progressFill);
}

void UIGameplayScreen::Update() {
  // The course runs along +Z from the level's start point to its end at the finish.
  if (!_level.IsAlive()) _level.Reset(gameObject().GetEngine().Components<Level>().First());
  // Still null while no Level exists; the lookup then repeats on the next Update until one is
  // found.
  Level* level = _level.Get();
  PlayersController* players = PlayersController::Instance();
  if (!level || !level->StartPoint() || !level->EndPoint() || !players) return;
  const float start = level->StartPoint()->Position().z;
  const float length = level->EndPoint()->Position().z - start;
  // Keeps the division below away from zero, and leaves the bar alone for a course whose end is
  // not further along +Z than its start.
  if (length <= 0.f) return;
  // Lower than any real position, negative ones included, so it also tells afterwards whether a
  // live member was visited at all.
  float leader = -std::numeric_limits<float>::infinity();
  players->ForEachLive(
      [&](engine::GameObject* member) { leader = std::max(leader, member->transform().Position().z); });
  // An emptied crowd leaves the bar where the last leader fell.
  if (leader == -std::numeric_limits<float>::infinity()) return;
  // With the start at z 10 and the end at z 90, a leader at 50 gives 40 / 80 = 0.5. The clamp
  // holds 0 for a leader behind the start and 1 for one past the end.
  _progress = std::clamp((leader - start) / length, 0.f, 1.f);
  if (auto* fill = _progressFill.Get()) fill->SetFillAmount(_progress);
}

void UIGameplayScreen::OnEnable() {
  EventManager::AddListener(CustomEventType::Fight, this, &UIGameplayScreen::OnHideTimer);
  EventManager::AddListener(CustomEventType::OnCoinChange, this, &UIGameplayScreen::OnCoinChange);
  EventManager::AddListener(CustomEventType::TimerChange, this, &UIGameplayScreen::OnTimerChange);
  EventManager::AddListener(CustomEventType::OnPlayerChange, this, &UIGameplayScreen::OnPlayerChange);
  EventManager::AddListener(CustomEventType::OnWin, this, &UIGameplayScreen::OnWin);
}

void UIGameplayScreen::OnDisable() {
  EventManager::RemoveListener(CustomEventType::Fight, this, &UIGameplayScreen::OnHideTimer);
  EventManager::RemoveListener(CustomEventType::OnCoinChange, this, &UIGameplayScreen::OnCoinChange);
  EventManager::RemoveListener(CustomEventType::TimerChange, this, &UIGameplayScreen::OnTimerChange);
  EventManager::RemoveListener(CustomEventType::OnPlayerChange, this, &UIGameplayScreen::OnPlayerChange);
  EventManager::RemoveListener(CustomEventType::OnWin, this, &UIGameplayScreen::OnWin);
}

void UIGameplayScreen::Initialize() {
  UIBase::Initialize();
  // Filled directly, without waiting for the first coin event, which comes only with a change.
  if (auto* text = _coinText.Get()) text->SetText(CoinBalanceText());
}

void UIGameplayScreen::Show() {
  UIBase::Show();
  // Reads the size from the controller itself, since OnPlayerChange only reports later changes.
  if (auto* text = _playerQuantityText.Get())
    if (PlayersController* players = PlayersController::Instance()) text->SetText(std::to_string(players->Count()));
  if (auto* holder = _coinHolder.Get()) ScaleIn(*holder, true);
  if (auto* holder = _timerHolder.Get()) ScaleIn(*holder, true);
  if (auto* holder = _trafficLightHolder.Get()) ScaleIn(*holder, true);
  if (auto* holder = _progressHolder.Get()) ScaleIn(*holder, true);
}

void UIGameplayScreen::Hide() {
  UIBase::Hide();
  if (auto* holder = _coinHolder.Get()) SnapOut(*holder);
  if (auto* holder = _trafficLightHolder.Get()) SnapOut(*holder);
  if (auto* holder = _timerHolder.Get()) SnapOut(*holder);
  if (auto* holder = _progressHolder.Get()) SnapOut(*holder);
}

void UIGameplayScreen::OnTimerChange(const EventPayload* payload) {
  if (auto* text = _timerText.Get(); text && payload) text->SetText(payload->GetString("timerText"));
}

// Ignores the payload and formats the balance through the same helper as Initialize, so both
// captions read alike.
void UIGameplayScreen::OnCoinChange(const EventPayload*) {
  if (auto* text = _coinText.Get()) text->SetText(CoinBalanceText());
}

// The key's spelling is part of the contract with whoever sends the event; changing it here alone
// would break the counter.
void UIGameplayScreen::OnPlayerChange(const EventPayload* payload) {
  if (auto* text = _playerQuantityText.Get(); text && payload)
    text->SetText(std::to_string(payload->GetInt("quantyti")));
}

void UIGameplayScreen::OnWin(const EventPayload*) {
  if (auto* holder = _playerQuantityHolder.Get()) ScaleTo(holder->transform(), 0.f, _durationAnim);
}

void UIGameplayScreen::OnHideTimer(const EventPayload*) {
  // Show runs only when play starts, so nothing brings them back in this level.
  if (auto* holder = _trafficLightHolder.Get()) SnapOut(*holder);
  if (auto* holder = _timerHolder.Get()) SnapOut(*holder);
}

}  // namespace UI
