#include "game/ui/UIFirstScreen.h"

#include "engine/core/Engine.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/UiSystem.h"
#include "game/core/EventManager.h"
#include "game/ui/UISupport.h"

namespace UI {

void UIFirstScreen::Reflect(engine::FieldVisitor& v) {
  UIBase::Reflect(v);
  v("_tapToPlyHolder", _tapToPlyHolder)("_startGame", _startGame)("_coinHolder", _coinHolder)("_coinValueText",
                                                                                              _coinValueText);
}

void UIFirstScreen::OnEnable() {
  if (auto* button = _startGame.Get()) button->onClick.Add(this, &UIFirstScreen::OnStartGame);
  EventManager::AddListener(CustomEventType::OnCoinChange, this, &UIFirstScreen::OnCoinChange);
  EventManager::AddListener(CustomEventType::OnSettings, this, &UIFirstScreen::OnSettings);
}

void UIFirstScreen::OnDisable() {
  // The click listener goes too: enabled again, one tap must not start the level twice.
  if (auto* button = _startGame.Get()) button->onClick.Remove(this, &UIFirstScreen::OnStartGame);
  EventManager::RemoveListener(CustomEventType::OnCoinChange, this, &UIFirstScreen::OnCoinChange);
  EventManager::RemoveListener(CustomEventType::OnSettings, this, &UIFirstScreen::OnSettings);
}

void UIFirstScreen::Initialize() {
  UIBase::Initialize();
  if (auto* text = _coinValueText.Get()) text->SetText(CoinBalanceText());
}

void UIFirstScreen::Show() {
  UIBase::Show();
  _isShown = true;
  if (auto* holder = _tapToPlyHolder.Get()) ScaleIn(*holder);
  if (auto* holder = _coinHolder.Get()) ScaleIn(*holder);
}

void UIFirstScreen::Hide() {
  UIBase::Hide();
  _isShown = false;
  if (auto* holder = _tapToPlyHolder.Get()) SnapOut(*holder);
  if (auto* holder = _coinHolder.Get()) SnapOut(*holder);
}

void UIFirstScreen::OnStartGame() {
  if (!_isCanStartGame || _isHeldBack) return;
  if (auto* button = _startGame.Get()) button->gameObject().SetActive(false);
  // The controller switches the screens and the level logic starts play, in their handlers.
  EventManager::TriggerEvent(CustomEventType::OnGameplayStart);
}

void UIFirstScreen::Update() {
  // Only while the screen is up: once play runs, Space is the crowd's alone.
  if (_isShown && _isCanStartGame && IsStartPressHeld()) OnStartGame();
}

bool UIFirstScreen::IsStartPressHeld() const {
  engine::ui::Button* start = _startGame.Get();
  if (!start || !start->IsActiveAndEnabled()) return false;
  auto* ui = engine::Engine::HasCurrent() ? engine::Engine::Current().Get<engine::ui::UiSystem>() : nullptr;
  // Enter or the south button held on the focused control presses it as a finger does;
  // held on another button (the shop's), that button has the press.
  engine::ui::Button* focusPress = ui ? ui->Focus().Pressed() : nullptr;
  if (focusPress) return focusPress == start;
  // The run key (Space unless remapped) or a controller's run button: a press with no
  // spot on the screen, so no button of its own.
  if (engine::Input::PointerHeld() && !engine::Input::ScreenPointerHeld()) return true;
  if (!engine::Input::ScreenPointerHeld()) return false;
  // The press began on this control: one on the shop or the settings button is theirs.
  return ui && ui->PressedButton() == start;
}

void UIFirstScreen::OnCoinChange(const EventPayload*) {
  if (auto* text = _coinValueText.Get()) text->SetText(CoinBalanceText());
}

void UIFirstScreen::OnSettings(const EventPayload* payload) {
  if (payload) _isCanStartGame = payload->GetBool("canMove");
}

}  // namespace UI
