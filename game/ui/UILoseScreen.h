#pragma once
// The lose screen: a defeat picture over a dimmed view, the reason the level was
// lost, and a retry that builds the same level again from the saved progress.
//
// The reason is read from what the player saw happen: a loss with members still on
// the course is the countdown's ("Time's up"); an emptied crowd after a fight began
// lost that fight; otherwise the watchers caught it.
#include <cstdint>

#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/EventPayload.h"
#include "game/ui/UIBase.h"

namespace UI {

class UILoseScreen : public UIBase {
  ENGINE_COMPONENT(UILoseScreen)
 public:
  enum class Reason { TimeUp, Caught, LostFight };
  // The screen's words for a reason.
  static const char* ReasonText(Reason reason);

  void Reflect(engine::FieldVisitor& v) override;

  void Initialize() override;  // captions, hidden, the retry button wired
  void Show() override;        // retry, picture and reason in, backdrop up
  void Hide() override;        // everything out at once

  // Click handler of _retryButton: the same level again, by loading the scene again.
  void OnRetryButtonClick();

  // Listeners: what the reason is read from.
  void OnPlayerChange(const EventPayload* payload);  // "quantyti"
  void OnFight(const EventPayload* payload);
  void OnLose(const EventPayload* payload);

  Reason LoseReason() const { return _reason; }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Ref<engine::ui::Button> _retryButton;          // plays the same level again
  engine::Ref<engine::ui::RectTransform> _loseImage;     // the defeat picture
  engine::Ref<engine::ui::Image> _imageBackground;       // the dimming backdrop
  engine::Ref<engine::ui::RectTransform> _reasonHolder;  // why the level was lost
  engine::Ref<engine::ui::Text> _reasonText;
  int32_t _crowd = -1;   // the last crowd size announced; none yet
  bool _fought = false;  // a fight began in this level
  Reason _reason = Reason::TimeUp;
};

}  // namespace UI
