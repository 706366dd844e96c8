#pragma once
// A coloured shape filling its RectTransform: a plain or rounded rectangle, a circle
// (the largest one that fits), or a picture masked by that shape. A fill amount
// below 1 draws only the part from the left edge (a loading bar). An optional
// border and a soft drop shadow make buttons read as buttons. A disabled Image is
// neither drawn nor hit by the pointer; a fully transparent one is drawn as nothing
// and lets the pointer through, so a faded-out backdrop never swallows taps.
//
//   {"type": "Image", "color": [1, 0.78, 0.2], "shape": "RoundedRect", "cornerRadius": 60,
//    "shadowBlur": 18, "shadowOffset": [0, 10]}
//   {"type": "Image", "texture": "Rays", "color": [1, 0.95, 0.6, 0]}
#include <memory>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {
class Texture;
}

namespace engine::ui {

enum class ImageShape { Rect, RoundedRect, Circle };
bool TryParseEnum(std::string_view name, ImageShape& out);

class Image final : public Component {
  ENGINE_COMPONENT(Image)
 public:
  void Reflect(FieldVisitor& v) override;

  const glm::vec4& Color() const { return _color; }
  void SetColor(glm::vec4 color) { _color = color; }
  float Alpha() const { return _color.a; }
  void SetAlpha(float alpha) { _color.a = alpha; }
  ImageShape Shape() const { return _shape; }
  void SetShape(ImageShape shape) { _shape = shape; }
  float CornerRadius() const { return _cornerRadius; }
  void SetCornerRadius(float radius) { _cornerRadius = radius; }
  float FillAmount() const { return _fillAmount; }
  void SetFillAmount(float amount);  // clamped to 0..1

  // A picture: one of the built-in procedural ones by name ("SoftDisc", "Rays",
  // "Splash"), or one made in code, which wins over the name.
  const std::string& TextureName() const { return _texture; }
  void SetTextureName(std::string name) { _texture = std::move(name); }
  const std::shared_ptr<const Texture>& CustomTexture() const { return _customTexture; }
  // `clearUv` (u0, v0, u1, v1) names a part of the picture that is wholly clear, so
  // its pixels are left out of the drawing (a frame around the screen); empty: none.
  void SetTexture(std::shared_ptr<const Texture> texture, glm::vec4 clearUv = glm::vec4(0.0f)) {
    _customTexture = std::move(texture);
    _clearUv = clearUv;
  }
  const glm::vec4& ClearUv() const { return _clearUv; }  // of the picture made in code
  // A glow along the edges, clear in the middle, reaching this share of each side in
  // (0: none, at most 0.5): drawn from its formula, without a picture (UiStyle::edgeGlow).
  float EdgeGlow() const { return _edgeGlow; }
  void SetEdgeGlow(float share);

  float BorderWidth() const { return _borderWidth; }
  const glm::vec4& BorderColor() const { return _borderColor; }
  void SetBorder(float width, glm::vec4 color) {
    _borderWidth = width;
    _borderColor = color;
  }
  float ShadowBlur() const { return _shadowBlur; }
  const glm::vec2& ShadowOffset() const { return _shadowOffset; }
  const glm::vec4& ShadowColor() const { return _shadowColor; }
  void SetShadow(float blur, glm::vec2 offset, glm::vec4 color) {
    _shadowBlur = blur;
    _shadowOffset = offset;
    _shadowColor = color;
  }
  bool RaycastTarget() const { return _raycastTarget; }
  void SetRaycastTarget(bool target) { _raycastTarget = target; }

 private:
  glm::vec4 _color{1.0f};  // RGBA 0..1
  ImageShape _shape = ImageShape::Rect;
  float _cornerRadius = 24.0f;  // canvas units, RoundedRect only
  float _fillAmount = 1.0f;     // 0..1 of the width, from the left
  std::string _texture;         // a built-in picture's name, or none
  float _borderWidth = 0.0f;    // canvas units, inside the edge
  glm::vec4 _borderColor{0.10f, 0.08f, 0.12f, 1.0f};
  float _shadowBlur = 0.0f;              // canvas units of softness; 0: no shadow
  glm::vec2 _shadowOffset{0.0f, 10.0f};  // canvas units, down is positive
  glm::vec4 _shadowColor{0.0f, 0.0f, 0.0f, 0.35f};
  bool _raycastTarget = true;  // catches the pointer
  std::shared_ptr<const Texture> _customTexture;
  glm::vec4 _clearUv{0.0f};  // u0, v0, u1, v1 of the custom picture's clear part
  float _edgeGlow = 0.0f;
};

// The names Image accepts for "texture".
bool IsBuiltInTexture(std::string_view name);
// Makes the built-in picture of that name (white, shaped by alpha, tinted by the
// Image's colour); none if unknown. The UiSystem keeps the ones it draws.
std::shared_ptr<const Texture> MakeBuiltInTexture(std::string_view name);

}  // namespace engine::ui
