/*
 * Fills and animates the screen that follows the last authored level. Initialize wires the button
 * and writes the text once; Show and Hide then only animate the card, the button and the backdrop.
 * A click advances the level number and then loads the active scene again. An empty reference
 * skips just its own step.
 */
#include "game/ui/UICampaignScreen.h"

#include <string>

#include "engine/core/FieldVisitor.h"
#include "engine/core/SceneManager.h"
#include "game/core/LevelController.h"
#include "game/ui/UISupport.h"

namespace UI {

void UICampaignScreen::Reflect(engine::FieldVisitor& v) {
  UIBase::Reflect(v);
  v("_card", _card)("_messageText", _messageText)("_playOnButton", _playOnButton)("_imageBackground", _imageBackground);
}

void UICampaignScreen::Initialize() {
  UIBase::Initialize();
  if (auto* button = _playOnButton.Get()) button->onClick.Add(this, &UICampaignScreen::OnPlayOnButtonClick);
  if (auto* text = _messageText.Get())
    if (LevelController* levels = LevelController::Instance())
      text->SetText("You have beaten all " + std::to_string(levels->NumberLevels()) +
                    " challenges.\nFrom here on they come at random.");
}

void UICampaignScreen::Show() {
  UIBase::Show();
  PlayUISound("victory");
  if (auto* card = _card.Get()) ScaleIn(*card, true);
  if (auto* button = _playOnButton.Get()) ScaleIn(*button, true);
  if (auto* image = _imageBackground.Get()) Fade(*image, 0.8f, _durationAnim);
}

void UICampaignScreen::Hide() {
  UIBase::Hide();
  if (auto* card = _card.Get()) SnapOut(*card);
  if (auto* button = _playOnButton.Get()) SnapOut(*button);
  // Alpha 0 in zero seconds, so the backdrop goes at once, where Show takes _durationAnim to reach
  // 0.8.
  if (auto* image = _imageBackground.Get()) Fade(*image, 0.f, 0.f);
}

void UICampaignScreen::OnPlayOnButtonClick() {
  PlayUISound("button");
  // Before the load, so that the scene comes up with the new number.
  if (LevelController* levels = LevelController::Instance()) levels->NextLevel();
  engine::SceneManagement::LoadScene(engine::SceneManagement::ActiveSceneName());
}

}  // namespace UI
