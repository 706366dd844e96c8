/*
 * Works out how many window pixels one canvas unit covers and, from that, how large the canvas is
 * in its own units. Size calls ScaleFactor for screen canvases, so the two agree; world canvases
 * skip both and use their authored size.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/FieldVisitor.h"

namespace engine::ui {

// Names match exactly, case included; on an unknown name `out` keeps its value.
bool TryParseEnum(std::string_view name, RenderMode& out) {
  if (name == "Screen")
    out = RenderMode::Screen;
  else if (name == "World")
    out = RenderMode::World;
  else
    return false;
  return true;
}

bool TryParseEnum(std::string_view name, ScaleMode& out) {
  if (name == "Expand")
    out = ScaleMode::Expand;
  else if (name == "Shrink")
    out = ScaleMode::Shrink;
  else if (name == "MatchWidthOrHeight")
    out = ScaleMode::MatchWidthOrHeight;
  else
    return false;
  return true;
}

void Canvas::Reflect(FieldVisitor& v) {
  v("renderMode", _renderMode)("sortOrder", _sortOrder)("referenceResolution", _referenceResolution)(
      "scaleMode", _scaleMode)("match", _match)("worldScale", _worldScale)("worldSize", _worldSize);
  // ScaleFactor divides by both sizes, so zero must not get through.
  if (_referenceResolution.x <= 0.0f || _referenceResolution.y <= 0.0f)
    v.Fail("referenceResolution", "expected two sizes above 0");
  if (_worldScale <= 0.0f) v.Fail("worldScale", "expected a number above 0");
}

float Canvas::ScaleFactor(glm::vec2 windowPixels) const {
  // At least one pixel each way, so a window of size 0 gives no zero scale for Size to divide by.
  const glm::vec2 window = glm::max(windowPixels, glm::vec2(1.0f));
  const glm::vec2 ratio = window / _referenceResolution;
  switch (_scaleMode) {
    // A 1920x1080 window over 1080x1920 has ratios 1.78 and 0.5625. Expand takes 0.5625, a canvas
    // of about 3413x1920; Shrink takes 1.78, about 1080x608; an even match gives 1.
    case ScaleMode::Expand: return std::min(ratio.x, ratio.y);
    case ScaleMode::Shrink: return std::max(ratio.x, ratio.y);
    case ScaleMode::MatchWidthOrHeight: {
      // Blending in log space keeps a 2x wider and a 2x taller window symmetric.
      const float m = std::clamp(_match, 0.0f, 1.0f);
      return std::exp2((1.0f - m) * std::log2(ratio.x) + m * std::log2(ratio.y));
    }
  }
  return 1.0f;
}

glm::vec2 Canvas::Size(glm::vec2 windowPixels) const {
  if (_renderMode == RenderMode::World) return _worldSize;
  return glm::max(windowPixels, glm::vec2(1.0f)) / ScaleFactor(windowPixels);
}

}  // namespace engine::ui
