#include "game/ui/UILoseScreen.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/SceneManager.h"
#include "game/ui/UISupport.h"

namespace UI {

void UILoseScreen::Reflect(engine::FieldVisitor& v) {
  UIBase::Reflect(v);
  v("_retryButton", _retryButton)("_loseImage", _loseImage)("_imageBackground", _imageBackground);
}

void UILoseScreen::Initialize() {
  UIBase::Initialize();
  if (auto* button = _retryButton.Get()) button->onClick.Add(this, &UILoseScreen::OnRetryButtonClick);
}

void UILoseScreen::Show() {
  UIBase::Show();
  if (auto* button = _retryButton.Get()) ScaleIn(*button, true);
  if (auto* image = _loseImage.Get()) ScaleIn(*image, true);
  if (auto* image = _imageBackground.Get()) Fade(*image, 0.7f, _durationAnim);
}

void UILoseScreen::Hide() {
  UIBase::Hide();
  if (auto* button = _retryButton.Get()) SnapOut(*button);
  if (auto* image = _loseImage.Get()) SnapOut(*image);
  if (auto* image = _imageBackground.Get()) Fade(*image, 0.f, 0.f);
}

void UILoseScreen::OnRetryButtonClick() {
  PlayUISound("button");
  // The level number stays, so the same level is built again.
  engine::SceneManagement::LoadScene(engine::SceneManagement::ActiveSceneName());
}

}  // namespace UI
