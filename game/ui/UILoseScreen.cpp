/*
 * Works out why a level was lost from three events and shows the matching words with the retry
 * button. While enabled it notes the last crowd size and whether a fight began; OnLose turns these
 * into a reason and writes the text. Show and Hide move the parts in and out but don't touch the
 * reason, so it has to be settled by the event.
 */
#include "game/ui/UILoseScreen.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/SceneManager.h"
#include "game/core/EventManager.h"
#include "game/ui/UISupport.h"

namespace UI {

const char* UILoseScreen::ReasonText(Reason reason) {
  switch (reason) {
    case Reason::TimeUp: return "Time's up";
    case Reason::Caught: return "Your crowd was caught";
    case Reason::LostFight: return "Lost the fight";
  }
  // Reached only by a value outside the enum. With no default case, compilers can warn when a new
  // reason lacks its words.
  return "";
}

void UILoseScreen::Reflect(engine::FieldVisitor& v) {
  UIBase::Reflect(v);
  v("_retryButton", _retryButton)("_loseImage", _loseImage)("_imageBackground", _imageBackground)(
      "_reasonHolder", _reasonHolder)("_reasonText", _reasonText);
}

void UILoseScreen::OnEnable() {
  EventManager::AddListener(CustomEventType::OnPlayerChange, this, &UILoseScreen::OnPlayerChange);
  EventManager::AddListener(CustomEventType::Fight, this, &UILoseScreen::OnFight);
  EventManager::AddListener(CustomEventType::OnLose, this, &UILoseScreen::OnLose);
}

void UILoseScreen::OnDisable() {
  EventManager::RemoveListener(CustomEventType::OnPlayerChange, this, &UILoseScreen::OnPlayerChange);
  EventManager::RemoveListener(CustomEventType::Fight, this, &UILoseScreen::OnFight);
  EventManager::RemoveListener(CustomEventType::OnLose, this, &UILoseScreen::OnLose);
}

void UILoseScreen::Initialize() {
  UIBase::Initialize();
  if (auto* button = _retryButton.Get()) button->onClick.Add(this, &UILoseScreen::OnRetryButtonClick);
}

void UILoseScreen::Show() {
  UIBase::Show();
  if (auto* button = _retryButton.Get()) ScaleIn(*button, true);
  if (auto* image = _loseImage.Get()) ScaleIn(*image, true);
  if (auto* holder = _reasonHolder.Get()) ScaleIn(*holder, true);
  if (auto* image = _imageBackground.Get()) Fade(*image, 0.7f, _durationAnim);
}

void UILoseScreen::Hide() {
  UIBase::Hide();
  if (auto* button = _retryButton.Get()) SnapOut(*button);
  if (auto* image = _loseImage.Get()) SnapOut(*image);
  if (auto* holder = _reasonHolder.Get()) SnapOut(*holder);
  // Zero duration clears the backdrop at once, where Show fades it to 0.7 over _durationAnim.
  if (auto* image = _imageBackground.Get()) Fade(*image, 0.f, 0.f);
}

void UILoseScreen::OnPlayerChange(const EventPayload* payload) {
  // An event without a payload leaves the last count standing.
  if (payload) _crowd = payload->GetInt("quantyti");
}

void UILoseScreen::OnFight(const EventPayload*) { _fought = true; }

// A crowd of 12 gives TimeUp; 0 gives LostFight after a fight and Caught without one. If no size
// was ever announced, _crowd is still -1 and the reason is TimeUp.
void UILoseScreen::OnLose(const EventPayload*) {
  // The last death announces the empty crowd before the loss it causes; the countdown
  // ends a level whose crowd still stands.
  if (_crowd != 0)
    _reason = Reason::TimeUp;
  else
    _reason = _fought ? Reason::LostFight : Reason::Caught;
  if (auto* text = _reasonText.Get()) text->SetText(ReasonText(_reason));
}

void UILoseScreen::OnRetryButtonClick() {
  PlayUISound("button");
  // The level number stays, so the same level is built again.
  engine::SceneManagement::LoadScene(engine::SceneManagement::ActiveSceneName());
}

}  // namespace UI
