/*
 * Checks and clamps an image's authored settings and makes the built-in pictures it can name.
 * Reflect reads the fields, then reports bad values through the visitor, while the setters clamp
 * theirs silently. IsBuiltInTexture, the message in Reflect and MakeBuiltInTexture each list the
 * picture names, so a new picture must be added to all three.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/core/FieldVisitor.h"
#include "engine/render/Texture.h"

namespace engine::ui {

namespace {

std::uint8_t ToByte(float value) {
  // Clamping first keeps sums above 1 from wrapping round in the byte; 0.5 gives 128.
  return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

// A sunburst: soft-edged rays around a bright core, fading toward the rim; it reads
// as turning when spun, which a plain disc would not.
engine::Image Rays(int size, int rays) {
  // White even where transparent, so linear filtering brings no dark fringe to the edges.
  engine::Image image(size, size, {255, 255, 255, 0});
  const float half = static_cast<float>(size) * 0.5f;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const glm::vec2 p{(static_cast<float>(x) + 0.5f - half) / half, (static_cast<float>(y) + 0.5f - half) / half};
      const float r = glm::length(p);
      // With 12 rays the sine below returns to 0 every 30 degrees. Its absolute value is equal at
      // pi and -pi, so the jump in atan2 leaves no seam.
      const float angle = std::atan2(p.y, p.x);
      // 0 at a ray's middle, 1 halfway between two rays.
      const float between = std::abs(std::sin(angle * static_cast<float>(rays) * 0.5f));
      const float ray = 1.0f - glm::smoothstep(0.35f, 0.65f, between);
      const float fade = std::clamp(1.0f - r, 0.0f, 1.0f);
      const float core = std::clamp(1.0f - r / 0.35f, 0.0f, 1.0f);
      // The brighter of ray and core wins. Both are 0 from r = 1 outward, so the square's corners
      // stay clear.
      image.Set(x, y, {255, 255, 255, ToByte(std::max(ray * fade * fade * 1.6f, core * core))});
    }
  }
  return image;
}

}  // namespace

// Names match by exact case; an unknown one leaves `out` as it was.
bool TryParseEnum(std::string_view name, ImageShape& out) {
  if (name == "Rect")
    out = ImageShape::Rect;
  else if (name == "RoundedRect")
    out = ImageShape::RoundedRect;
  else if (name == "Circle")
    out = ImageShape::Circle;
  else
    return false;
  return true;
}

void Image::Reflect(FieldVisitor& v) {
  v("color", _color)("shape", _shape)("cornerRadius", _cornerRadius)("fillAmount", _fillAmount)("texture", _texture)(
      "borderWidth", _borderWidth)("borderColor", _borderColor)("shadowBlur", _shadowBlur)(
      "shadowOffset", _shadowOffset)("shadowColor", _shadowColor)("raycastTarget", _raycastTarget)("edgeGlow",
                                                                                                   _edgeGlow);
  if (!_texture.empty() && !IsBuiltInTexture(_texture))
    v.Fail("texture", "unknown picture '" + _texture + "' (known: SoftDisc, Rays, Splash)");
  if (_fillAmount < 0.0f || _fillAmount > 1.0f) v.Fail("fillAmount", "expected a number from 0 to 1");
  if (_edgeGlow < 0.0f || _edgeGlow > 0.5f) v.Fail("edgeGlow", "expected a number from 0 to 0.5");
}

void Image::SetEdgeGlow(float share) { _edgeGlow = std::clamp(share, 0.0f, 0.5f); }

void Image::SetFillAmount(float amount) { _fillAmount = std::clamp(amount, 0.0f, 1.0f); }

bool IsBuiltInTexture(std::string_view name) { return name == "SoftDisc" || name == "Rays" || name == "Splash"; }

// Each call builds a new texture, so a caller that wants to share one must keep it. An unknown
// name gives null.
std::shared_ptr<const Texture> MakeBuiltInTexture(std::string_view name) {
  if (name == "SoftDisc") return std::make_shared<const Texture>(Texture::SoftDisc(128));
  if (name == "Rays")
    return std::make_shared<const Texture>([] { return Rays(256, 12); }, Texture::Filter::Linear,
                                           Texture::Format::WhiteAlpha);
  if (name == "Splash") return std::make_shared<const Texture>(Texture::Splash(128, 7));
  return nullptr;
}

}  // namespace engine::ui
