/*
 * Turns bus events into screen changes for one level. Awake initialises the screens before it
 * shows any, and each event handler records the phase before it touches a screen.
 * OnApplicationPause reads that phase, so a lost focus opens the settings only between the start
 * of play and the result. Screens are reached through references that may be empty, and a call on
 * an empty one is skipped.
 */
#include "game/ui/UIController.h"

#include <spdlog/spdlog.h>

#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Tween.h"
#include "engine/input/InputSystem.h"
#include "game/core/EventManager.h"

namespace UI {

void UIController::Reflect(engine::FieldVisitor& v) {
  v("_firstScreenHolder", _firstScreenHolder)("_gameplayScreenHolder", _gameplayScreenHolder)(
      "_winScreenHolder", _winScreenHolder)("_loseScreenHolder", _loseScreenHolder)(
      "_settingsScreenHolder", _settingsScreenHolder)("_shopScreen", _shopScreen);
}

void UIController::Awake() {
  // A screen left out of the content is an authoring error: named once, then skipped.
  const std::pair<const char*, bool> required[] = {{"_firstScreenHolder", _firstScreenHolder.IsAlive()},
                                                   {"_gameplayScreenHolder", _gameplayScreenHolder.IsAlive()},
                                                   {"_winScreenHolder", _winScreenHolder.IsAlive()},
                                                   {"_loseScreenHolder", _loseScreenHolder.IsAlive()},
                                                   {"_settingsScreenHolder", _settingsScreenHolder.IsAlive()},
                                                   {"_shopScreen", _shopScreen.IsAlive()}};
  for (const auto& [field, present] : required)
    if (!present) spdlog::error("ui: UIController on '{}' has no screen in {}", gameObject().Name(), field);

  // Each ends hidden.
  if (auto* s = _firstScreenHolder.Get()) s->Initialize();
  if (auto* s = _gameplayScreenHolder.Get()) s->Initialize();
  if (auto* s = _winScreenHolder.Get()) s->Initialize();
  if (auto* s = _loseScreenHolder.Get()) s->Initialize();
  if (auto* s = _settingsScreenHolder.Get()) s->Initialize();
  if (auto* s = _shopScreen.Get()) s->Initialize();

  // Only now that the screens are initialised: Initialize leaves a screen hidden and would undo an
  // earlier Show.
  if (auto* s = _firstScreenHolder.Get()) s->Show();
  // Again: the settings button grows in and the game runs at time scale 1.
  if (auto* s = _settingsScreenHolder.Get()) s->Hide();
  if (auto* s = _shopScreen.Get()) s->Show();
}

void UIController::OnEnable() {
  EventManager::AddListener(CustomEventType::OnGameplayStart, this, &UIController::OnGameplayStart);
  EventManager::AddListener(CustomEventType::OnWin, this, &UIController::OnWin);
  EventManager::AddListener(CustomEventType::OnLose, this, &UIController::OnLose);
}

// Mirrors OnEnable pair by pair. A listener is taken off by the same event, object and method it
// was added with, so a change to one list needs the same change in the other.
void UIController::OnDisable() {
  EventManager::RemoveListener(CustomEventType::OnGameplayStart, this, &UIController::OnGameplayStart);
  EventManager::RemoveListener(CustomEventType::OnWin, this, &UIController::OnWin);
  EventManager::RemoveListener(CustomEventType::OnLose, this, &UIController::OnLose);
}

void UIController::OnGameplayStart(const EventPayload*) {
  _phase = Phase::Play;
  // The tap that started the level is not a start of running, with toggle to run too.
  engine::Input::ReleaseToggledPointer();
  if (auto* s = _firstScreenHolder.Get()) s->Hide();
  if (auto* s = _shopScreen.Get()) s->Hide();
  if (auto* s = _gameplayScreenHolder.Get()) s->Show();
  if (auto* s = _settingsScreenHolder.Get()) s->ShowButton();
  // The delayed call captures references, not pointers, and asks Get again when the 0.3 seconds
  // are over, since a screen may be gone by then.
  engine::Ref<UIFirstScreen> first = _firstScreenHolder;
  engine::Ref<UIShopScreen> shop = _shopScreen;
  engine::Tweens::DelayedCall(
      SecondHideDelay,
      [first, shop] {
        if (auto* s = first.Get()) s->Hide();
        if (auto* s = shop.Get()) s->Hide();
      },
      true)
      ->SetTarget(this);
}

void UIController::OnWin(const EventPayload*) {
  _phase = Phase::Result;
  if (auto* s = _gameplayScreenHolder.Get()) s->Hide();
  // Closing the settings also sets the game running at time scale 1, so the result does not come
  // up over a paused level.
  if (auto* s = _settingsScreenHolder.Get()) s->Hide();
  if (auto* s = _winScreenHolder.Get()) s->Show();
}

void UIController::OnLose(const EventPayload*) {
  _phase = Phase::Result;
  if (auto* s = _gameplayScreenHolder.Get()) s->Hide();
  if (auto* s = _settingsScreenHolder.Get()) s->Hide();
  if (auto* s = _loseScreenHolder.Get()) s->Show();
}

void UIController::OnApplicationPause(bool paused) {
  // A player who looks away mid-run comes back to a paused game, not to a lost crowd.
  if (!paused || _phase != Phase::Play) return;
  // A panel that is already open is left as it is. When focus returns, paused is false and the
  // method has ended above, so the panel stays open until something else closes it.
  if (auto* s = _settingsScreenHolder.Get(); s && !s->IsShow()) s->ShowSettings();
}

}  // namespace UI
