#include "engine/ui/UiTweens.h"

#include <memory>
#include <type_traits>

#include "engine/core/Engine.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine::ui {

namespace {

// A value of `target` read when the tween starts (after its delay) and moved toward
// `end`; incremental loops keep adding the same change. The tween is bound to
// `target`, so `get` and `set` never run once it is destroyed. A value of up to three
// floats keeps its start and end in the tween itself (a tween made in an ended one's
// storage, with callables small enough for std::function to hold in place), so a
// fade or a move of the interface takes nothing from the heap; a colour keeps its
// start in a shared cell.
template <class V>
glm::vec3 ToSpan(const V& v) {
  if constexpr (std::is_same_v<V, float>)
    return glm::vec3(v, 0.f, 0.f);
  else
    return glm::vec3(v, 0.f);
}
template <class V>
V FromSpan(const glm::vec3& v) {
  if constexpr (std::is_same_v<V, float>)
    return v.x;
  else
    return V(v);
}

template <class V, class Get, class Set>
TweenPtr Animate(const Component& target, Get get, Set set, V end, float duration) {
  TweenManager& tweens = Engine::Current().Tweens();
  if constexpr (std::is_same_v<V, float> || std::is_same_v<V, glm::vec2>) {
    TweenPtr tween = tweens.Make(duration, nullptr, nullptr);
    Tween::Span* span = &tween->Values();
    span->to = ToSpan(end);
    // The arithmetic is the one of V, component by component, so the values are the same.
    tween->SetCallbacks([get, span] { span->from = ToSpan(get()); },
                        [set, span](float eased, int loop) {
                          const V from = FromSpan<V>(span->from);
                          set(from + (FromSpan<V>(span->to) - from) * (static_cast<float>(loop) + eased));
                        });
    tween->SetTarget(&target);
    return tweens.Add(tween);
  } else {
    auto start = std::make_shared<V>();
    auto tween = std::make_shared<Tween>(
        duration, [get, start] { *start = get(); },
        [set, start, end](float eased, int loop) {
          set(*start + (end - *start) * (static_cast<float>(loop) + eased));
        });
    tween->SetTarget(&target);
    return tweens.Add(tween);
  }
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
