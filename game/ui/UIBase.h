#pragma once
// Base of the level's six screens: the three operations every screen overrides
// (each override calls the base first), the level-number caption, and the standard
// animations the screens share. A screen is never deactivated to hide it: hiding
// scales its elements to 0 and showing scales them back to 1. Every animation here
// runs on real time, so the screens move while the game waits at time scale 0
// (before play, with the settings open, after the finish).
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ease.h"
#include "engine/core/Ref.h"
#include "engine/core/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace UI {

class UIBase : public engine::Component {
 public:
  void Reflect(engine::FieldVisitor& v) override;

  // Fills the level-number captions, then hides the screen through the derived Hide.
  virtual void Initialize();
  // Scales the caption and its frame in with the screen's easing.
  virtual void Show();
  // Snaps the caption and its frame out.
  virtual void Hide();

  // "CHALLENGE " and the stored level number (1 when none is stored), or the level a
  // run was told to play.
  static std::string LevelCaption();

 protected:
  // Scale-in: a uniform scale to 1 over _durationAnim, with _animType when
  // `screenEase`, otherwise the default out-quad.
  engine::TweenPtr ScaleIn(engine::Transform& element, bool screenEase = false) const;
  engine::TweenPtr ScaleIn(const engine::Component& element, bool screenEase = false) const;
  // Snap-out: a uniform scale to 0 taking no time (it lands on the next tween step).
  engine::TweenPtr SnapOut(engine::Transform& element) const;
  engine::TweenPtr SnapOut(const engine::Component& element) const;
  // A uniform scale to `scale` over `duration`, out-quad unless an ease is given.
  engine::TweenPtr ScaleTo(engine::Transform& element, float scale, float duration,
                           engine::Ease ease = engine::Ease::OutQuad) const;
  // Fade: the image's alpha to `alpha` over `duration`, default curve.
  engine::TweenPtr Fade(engine::ui::Image& image, float alpha, float duration) const;

  float _durationAnim = 0.5f;                         // seconds of the show animations
  engine::Ease _animType = engine::Ease::OutElastic;  // easing of the principal show animations
  engine::Ref<engine::ui::Text> _levelNumberText;     // may be unset
  engine::Ref<engine::ui::Text> _levelNumberText_2;   // may be unset; never animated here

 private:
  engine::Ref<engine::ui::RectTransform> _numberTextHolder;  // may be unset; frames the caption
};

}  // namespace UI
