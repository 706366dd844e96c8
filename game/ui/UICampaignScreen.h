#pragma once
// Shown once, after the last authored level is won and its win screen's next button
// pressed: every challenge is done, and from here on they come at random. Its button
// goes on as the win screen's would have.
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ui/UIBase.h"

namespace UI {

class UICampaignScreen : public UIBase {
  ENGINE_COMPONENT(UICampaignScreen)
 public:
  void Reflect(engine::FieldVisitor& v) override;

  void Initialize() override;  // hidden, the button wired, the count of challenges told
  void Show() override;        // the card grows in over a dimmed view, with the fanfare
  void Hide() override;        // everything out at once

  // Click handler of _playOnButton: the next level number, by loading the scene again.
  void OnPlayOnButtonClick();

 private:
  engine::Ref<engine::ui::RectTransform> _card;     // the message
  engine::Ref<engine::ui::Text> _messageText;       // how many challenges were done
  engine::Ref<engine::ui::Button> _playOnButton;    // goes on to the random levels
  engine::Ref<engine::ui::Image> _imageBackground;  // the dimming backdrop
};

}  // namespace UI
