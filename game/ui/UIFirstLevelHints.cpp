/*
 * Runs two teaching hints from one flag, which Awake sets and a result clears. An element is
 * hidden by scale 0 and not by disabling it, so coming and going are both scale tweens. The first
 * press and the first red each set a flag of their own, so neither hint is triggered twice.
 */
#include "game/ui/UIFirstLevelHints.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/Transform.h"
#include "engine/core/Tween.h"
#include "game/core/EventManager.h"
#include "game/core/LevelController.h"
#include "game/save/SaveManager.h"

namespace UI {

void UIFirstLevelHints::Reflect(engine::FieldVisitor& v) {
  v("_hand", _hand)("_callout", _callout)("_durationAnim", _durationAnim);
}

// A forced level 1 still goes on to the save: with a stored 4 it does not teach. Without a save
// manager the answer is no, while a save that holds no number yet counts as level 1.
bool UIFirstLevelHints::IsFirstLevel() {
  // A run told to play another level teaches nothing, whatever the save says.
  if (LevelController::ForcedLevel && *LevelController::ForcedLevel != 1) return false;
  SaveManager* save = SaveManager::Instance();
  return save && save->GetInt(SaveKey::LevelNumber, 1) == 1;
}

void UIFirstLevelHints::Awake() {
  _isTeaching = IsFirstLevel();
  // Done on taught and untaught levels alike, so no hint is left standing at its authored size.
  for (auto* element : {_hand.Get(), _callout.Get()})
    if (element) element->transform().SetLocalScale(glm::vec3(0.f));
  if (_isTeaching) ShowElement(_hand.Get());
}

void UIFirstLevelHints::OnEnable() {
  EventManager::AddListener(CustomEventType::OnFingerOnScreen, this, &UIFirstLevelHints::OnFingerOnScreen);
  EventManager::AddListener(CustomEventType::OnWin, this, &UIFirstLevelHints::OnResult);
  EventManager::AddListener(CustomEventType::OnLose, this, &UIFirstLevelHints::OnResult);
  Traffic::TrafficLights::OnColorChanged.Add(this, &UIFirstLevelHints::OnColorChanged);
}

void UIFirstLevelHints::OnDisable() {
  EventManager::RemoveListener(CustomEventType::OnFingerOnScreen, this, &UIFirstLevelHints::OnFingerOnScreen);
  EventManager::RemoveListener(CustomEventType::OnWin, this, &UIFirstLevelHints::OnResult);
  EventManager::RemoveListener(CustomEventType::OnLose, this, &UIFirstLevelHints::OnResult);
  Traffic::TrafficLights::OnColorChanged.Remove(this, &UIFirstLevelHints::OnColorChanged);
}

void UIFirstLevelHints::OnFingerOnScreen(const EventPayload* payload) {
  const bool* down = payload ? payload->Find<bool>("fingerOnScreen") : nullptr;
  // A null payload, an absent key and a false value all end here, so only a real press sets
  // _isPressed.
  if (!_isTeaching || _isPressed || !down || !*down) return;
  _isPressed = true;
  HideElement(_hand.Get());
}

void UIFirstLevelHints::OnColorChanged(Traffic::TrafficLights::ActiveColor color) {
  if (!_isTeaching || _isRedSeen || color != Traffic::TrafficLights::ActiveColor::RED) return;
  _isRedSeen = true;
  ShowElement(_callout.Get());
  engine::Ref<engine::ui::RectTransform> callout = _callout;
  engine::Ref<UIFirstLevelHints> self(this);
  engine::Tweens::DelayedCall(
      CalloutSeconds,
      [self, callout] {
        if (UIFirstLevelHints* hints = self.Get()) hints->HideElement(callout.Get());
      },
      true)
      ->SetTarget(this);
}

// The callout's delayed hide may still come after this; it then shrinks an element that is already
// at 0.
void UIFirstLevelHints::OnResult(const EventPayload*) {
  _isTeaching = false;
  HideElement(_hand.Get());
  HideElement(_callout.Get());
}

void UIFirstLevelHints::ShowElement(engine::ui::RectTransform* element) {
  if (!element) return;
  engine::Tweens::Scale(element->transform(), 1.f, _durationAnim)->SetEase(engine::Ease::OutBack).SetUpdate(true);
}

void UIFirstLevelHints::HideElement(engine::ui::RectTransform* element) {
  if (!element) return;
  // Ends a grow still under way, as when the press comes 0.1 seconds into the hand's 0.4. Two
  // tweens would otherwise drive the same scale.
  engine::Tweens::Kill(&element->transform());
  engine::Tweens::Scale(element->transform(), 0.f, 0.15f)->SetUpdate(true);
}

}  // namespace UI
