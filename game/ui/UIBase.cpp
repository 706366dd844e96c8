/*
 * Supplies the level caption and the scale and fade animations that the screens share. ScaleIn and
 * SnapOut both end in ScaleTo, which sets the ease and the real-time update in one place; Fade
 * sets the latter itself. References are tested before each use, so a screen may leave a caption
 * or its frame unset.
 */
#include "game/ui/UIBase.h"

#include <algorithm>

#include "engine/core/FieldVisitor.h"
#include "engine/core/Transform.h"
#include "engine/ui/UiTweens.h"
#include "game/core/LevelController.h"
#include "game/save/SaveManager.h"
#include "game/services/PlayerOptions.h"

namespace UI {

void UIBase::Reflect(engine::FieldVisitor& v) {
  // A derived Reflect has to call this one, as UIFirstScreen does, or these fields are never
  // visited.
  v("_durationAnim", _durationAnim)("_animType", _animType)("_levelNumberText", _levelNumberText)(
      "_levelNumberText_2", _levelNumberText_2)("_numberTextHolder", _numberTextHolder);
}

std::string UIBase::LevelCaption() {
  // A run told to play one level shows that level's number, which it never stores.
  if (LevelController::ForcedLevel) return "CHALLENGE " + std::to_string(*LevelController::ForcedLevel);
  // Without a save manager nothing is stored, so the default stands.
  SaveManager* save = SaveManager::Instance();
  const int32_t level = save ? save->GetInt(SaveKey::LevelNumber, 1) : 1;
  return "CHALLENGE " + std::to_string(level);
}

void UIBase::Initialize() {
  // Each caption reads the store on its own.
  if (auto* text = _levelNumberText.Get()) text->SetText(LevelCaption());
  if (auto* text = _levelNumberText_2.Get()) text->SetText(LevelCaption());
  Hide();
}

void UIBase::Show() {
  if (auto* text = _levelNumberText.Get()) ScaleIn(*text, true);
  if (auto* holder = _numberTextHolder.Get()) ScaleIn(*holder, true);
}

void UIBase::Hide() {
  if (auto* text = _levelNumberText.Get()) SnapOut(*text);
  if (auto* holder = _numberTextHolder.Get()) SnapOut(*holder);
}

engine::TweenPtr UIBase::ScaleTo(engine::Transform& element, float scale, float duration, engine::Ease ease) const {
  engine::TweenPtr tween = engine::Tweens::Scale(element, scale, duration);
  // SetUpdate(true) ignores the time scale; without it a screen shown while the game stands at 0
  // would never grow.
  tween->SetEase(ease).SetUpdate(true);
  return tween;
}

engine::TweenPtr UIBase::ScaleIn(engine::Transform& element, bool screenEase) const {
  // Reduce motion: no bounce past full size, just a short ease in.
  if (PlayerOptions::ReduceMotion())
    return ScaleTo(element, 1.0f, std::min(_durationAnim, 0.2f), engine::Ease::OutQuad);
  return ScaleTo(element, 1.0f, _durationAnim, screenEase ? _animType : engine::Ease::OutQuad);
}

engine::TweenPtr UIBase::ScaleIn(const engine::Component& element, bool screenEase) const {
  return ScaleIn(element.transform(), screenEase);
}

// Uses a zero-length tween instead of writing the scale, so the element still has its old size
// right after the call.
engine::TweenPtr UIBase::SnapOut(engine::Transform& element) const { return ScaleTo(element, 0.0f, 0.0f); }

engine::TweenPtr UIBase::SnapOut(const engine::Component& element) const { return SnapOut(element.transform()); }

engine::TweenPtr UIBase::Fade(engine::ui::Image& image, float alpha, float duration) const {
  engine::TweenPtr tween = engine::ui::Fade(image, alpha, duration);
  tween->SetUpdate(true);
  return tween;
}

}  // namespace UI
