#include "game/ui/UIGameplayScreen.h"

#include <string>

#include "engine/core/FieldVisitor.h"
#include "game/core/EventManager.h"
#include "game/core/PlayersController.h"
#include "game/ui/UISupport.h"

namespace UI {

void UIGameplayScreen::Reflect(engine::FieldVisitor& v) {
  UIBase::Reflect(v);
  v("_coinText", _coinText)("_coinHolder", _coinHolder)("_trafficLightHolder", _trafficLightHolder)(
      "_timerHolder", _timerHolder)("_timerText", _timerText)("_playerQuantityText", _playerQuantityText)(
      "_playerQuantityHolder", _playerQuantityHolder);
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
  if (auto* text = _coinText.Get()) text->SetText(CoinBalanceText());
}

void UIGameplayScreen::Show() {
  UIBase::Show();
  if (auto* text = _playerQuantityText.Get())
    if (PlayersController* players = PlayersController::Instance()) text->SetText(std::to_string(players->Count()));
  if (auto* holder = _coinHolder.Get()) ScaleIn(*holder, true);
  if (auto* holder = _timerHolder.Get()) ScaleIn(*holder, true);
  if (auto* holder = _trafficLightHolder.Get()) ScaleIn(*holder, true);
}

void UIGameplayScreen::Hide() {
  UIBase::Hide();
  if (auto* holder = _coinHolder.Get()) SnapOut(*holder);
  if (auto* holder = _trafficLightHolder.Get()) SnapOut(*holder);
  if (auto* holder = _timerHolder.Get()) SnapOut(*holder);
}

void UIGameplayScreen::OnTimerChange(const EventPayload* payload) {
  if (auto* text = _timerText.Get(); text && payload) text->SetText(payload->GetString("timerText"));
}

void UIGameplayScreen::OnCoinChange(const EventPayload*) {
  if (auto* text = _coinText.Get()) text->SetText(CoinBalanceText());
}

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
