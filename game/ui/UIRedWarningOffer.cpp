/*
 * Keeps a stored count of losses in a row to the watchers and grows the offer in once it is high
 * enough. While enabled it listens to the level: crowd changes and fights leave their mark in
 * _crowd and _fought, and a loss is then judged by those two. A win clears the count, and
 * accepting switches the warning on and hides the offer.
 */
#include "game/ui/UIRedWarningOffer.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Tween.h"
#include "engine/platform/PreferenceStore.h"
#include "game/core/EventManager.h"
#include "game/services/PlayerOptions.h"
#include "game/ui/UISupport.h"

namespace UI {

void UIRedWarningOffer::Reflect(engine::FieldVisitor& v) { v("_acceptButton", _acceptButton); }

void UIRedWarningOffer::Awake() {
  if (auto* button = _acceptButton.Get()) button->onClick.Add(this, &UIRedWarningOffer::Accept);
  // Hidden by zero scale, with the object left active, so the listeners added in OnEnable go on
  // hearing the level.
  transform().SetLocalScale(glm::vec3(0.f));
}

void UIRedWarningOffer::OnEnable() {
  EventManager::AddListener(CustomEventType::OnPlayerChange, this, &UIRedWarningOffer::OnPlayerChange);
  EventManager::AddListener(CustomEventType::Fight, this, &UIRedWarningOffer::OnFight);
  EventManager::AddListener(CustomEventType::OnWin, this, &UIRedWarningOffer::OnWin);
  EventManager::AddListener(CustomEventType::OnLose, this, &UIRedWarningOffer::OnLose);
}

void UIRedWarningOffer::OnDisable() {
  EventManager::RemoveListener(CustomEventType::OnPlayerChange, this, &UIRedWarningOffer::OnPlayerChange);
  EventManager::RemoveListener(CustomEventType::Fight, this, &UIRedWarningOffer::OnFight);
  EventManager::RemoveListener(CustomEventType::OnWin, this, &UIRedWarningOffer::OnWin);
  EventManager::RemoveListener(CustomEventType::OnLose, this, &UIRedWarningOffer::OnLose);
}

void UIRedWarningOffer::OnPlayerChange(const EventPayload* payload) {
  // An event without the count keeps the last known size. The initial -1 is not 0, so a loss
  // before any announcement does not count as caught.
  if (const int32_t* count = payload ? payload->Find<int32_t>("quantyti") : nullptr) _crowd = *count;
}

void UIRedWarningOffer::OnFight(const EventPayload*) { _fought = true; }

void UIRedWarningOffer::OnWin(const EventPayload*) { engine::PreferenceStore::Shared().SetInt(CountKey, 0); }

void UIRedWarningOffer::OnLose(const EventPayload*) {
  engine::PreferenceStore& store = engine::PreferenceStore::Shared();
  // Time running out leaves members on the course; a fight's losses are not the watchers'.
  const bool caught = _crowd == 0 && !_fought;
  // With 1 stored, a crowd of 0 and no fight give 2 and the offer; a crowd of 5 left gives 0.
  const int inARow = caught ? store.GetInt(CountKey, 0) + 1 : 0;
  store.SetInt(CountKey, inARow);
  Show(inARow >= LossesBeforeOffer && !PlayerOptions::RedWarning());
}

void UIRedWarningOffer::Accept() {
  PlayUISound("button");
  PlayerOptions::SetRedWarning(true);
  Show(false);
}

void UIRedWarningOffer::Show(bool shown) {
  _offered = shown;
  // A grow still running would otherwise go on changing the scale after the offer is hidden.
  engine::Tweens::Kill(&transform());
  engine::Tweens::Scale(transform(), shown ? 1.f : 0.f, shown ? 0.35f : 0.f)
      ->SetEase(engine::Ease::OutQuad)
      .SetUpdate(true);
}

}  // namespace UI
