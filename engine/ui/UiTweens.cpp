/*
 * Builds tweens that move one property of an interface component from its value at the start to a
 * given end. The public functions supply a getter and a setter over a raw pointer to the
 * component. Animate wraps them in a Tween, binds it to that component and adds it to the current
 * engine's tweens, so an engine must be current.
 */
#include "engine/ui/UiTweens.h"

#include <memory>

#include "engine/core/Engine.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine::ui {

namespace {

// A value of `target` read when the tween starts (after its delay) and moved toward
// `end`; incremental loops keep adding the same change. The tween is bound to
// `target`, so `get` and `set` never run once it is destroyed.
template <class V, class Get, class Set>
TweenPtr Animate(const Component& target, Get get, Set set, V end, float duration) {
  // Shared by both callbacks: the first fills it when the tween starts, the second reads it on
  // every step.
  auto start = std::make_shared<V>();
  // With start 10 and end 30, eased 0.5 gives 20 in loop 0 and 40 in loop 1.
  auto tween = std::make_shared<Tween>(
      duration, [get, start] { *start = get(); },
      [set, start, end](float eased, int loop) { set(*start + (end - *start) * (static_cast<float>(loop) + eased)); });
  tween->SetTarget(&target);
  return Engine::Current().Tweens().Add(tween);
}

}  // namespace

TweenPtr AnchorMove(RectTransform& rect, glm::vec2 end, float duration) {
  RectTransform* r = &rect;
  return Animate<glm::vec2>(
      rect, [r] { return r->AnchoredPosition(); }, [r](glm::vec2 p) { r->SetAnchoredPosition(p); }, end, duration);
}

TweenPtr AnchorMoveX(RectTransform& rect, float endX, float duration) {
  RectTransform* r = &rect;
  return Animate<float>(
      rect, [r] { return r->AnchoredPosition().x; },
      [r](float x) {
        // Reads y afresh on each step, so an AnchorMoveY on the same rect can run alongside.
        r->SetAnchoredPosition({x, r->AnchoredPosition().y});
      },
      endX, duration);
}

TweenPtr AnchorMoveY(RectTransform& rect, float endY, float duration) {
  RectTransform* r = &rect;
  return Animate<float>(
      rect, [r] { return r->AnchoredPosition().y; },
      [r](float y) {
        r->SetAnchoredPosition({r->AnchoredPosition().x, y});
      },
      endY, duration);
}

TweenPtr Fade(Image& image, float endAlpha, float duration) {
  Image* i = &image;
  return Animate<float>(
      image, [i] { return i->Alpha(); }, [i](float a) { i->SetAlpha(a); }, endAlpha, duration);
}

TweenPtr Fade(Text& text, float endAlpha, float duration) {
  Text* t = &text;
  return Animate<float>(
      text, [t] { return t->Alpha(); }, [t](float a) { t->SetAlpha(a); }, endAlpha, duration);
}

TweenPtr ColorTo(Image& image, glm::vec4 end, float duration) {
  Image* i = &image;
  return Animate<glm::vec4>(
      image, [i] { return i->Color(); }, [i](glm::vec4 c) { i->SetColor(c); }, end, duration);
}

// Nothing is clamped here: from 0 to 1, loop 1 at eased 0.5 passes 1.5 to SetFillAmount.
TweenPtr FillTo(Image& image, float endAmount, float duration) {
  Image* i = &image;
  return Animate<float>(
      image, [i] { return i->FillAmount(); }, [i](float f) { i->SetFillAmount(f); }, endAmount, duration);
}

}  // namespace engine::ui
