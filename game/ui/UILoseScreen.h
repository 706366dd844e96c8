#pragma once
// The lose screen: a defeat picture over a dimmed view, and a retry that builds the
// same level again from the saved progress.
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/UIBase.h"

namespace UI {

class UILoseScreen : public UIBase {
  ENGINE_COMPONENT(UILoseScreen)
 public:
  void Reflect(engine::FieldVisitor& v) override;

  void Initialize() override;  // captions, hidden, the retry button wired
  void Show() override;        // retry and picture in, backdrop up
  void Hide() override;        // everything out at once

  // Click handler of _retryButton: the same level again, by loading the scene again.
  void OnRetryButtonClick();

 private:
  engine::Ref<engine::ui::Button> _retryButton;       // plays the same level again
  engine::Ref<engine::ui::RectTransform> _loseImage;  // the defeat picture
  engine::Ref<engine::ui::Image> _imageBackground;    // the dimming backdrop
};

}  // namespace UI
