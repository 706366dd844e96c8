#pragma once
// Tweens of interface properties, on the engine's tweens: anchored position, image
// and label alpha and colour, fill amount. Scale and turn need nothing extra: an
// element's scale and turn are its Transform's, so Tweens::Scale and
// Tweens::LocalRotate animate it directly. Each tween dies with the component it
// animates. Like every tween they run on game time unless SetUpdate(true) puts them
// on real time, which the screens use so they animate while the game is paused.
#include <glm/glm.hpp>

#include "engine/core/Tween.h"

namespace engine::ui {

class Image;
class RectTransform;
class Text;

TweenPtr AnchorMove(RectTransform& rect, glm::vec2 end, float duration);
TweenPtr AnchorMoveX(RectTransform& rect, float endX, float duration);
TweenPtr AnchorMoveY(RectTransform& rect, float endY, float duration);
TweenPtr Fade(Image& image, float endAlpha, float duration);
TweenPtr Fade(Text& text, float endAlpha, float duration);
TweenPtr ColorTo(Image& image, glm::vec4 end, float duration);
TweenPtr FillTo(Image& image, float endAmount, float duration);

}  // namespace engine::ui
