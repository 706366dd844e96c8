#include "engine/render/Canvas2D.h"

#include "engine/render/Shader.h"

#include <epoxy/gl.h>
#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <string>
#include <utility>

namespace engine {

namespace {

constexpr float ModeShape = 0.0f;
constexpr float ModeShadow = 1.0f;
constexpr float ModeText = 2.0f;

constexpr const char* CanvasVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aLocal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 aBorderColor;
layout(location = 5) in vec2 aHalfSize;
layout(location = 6) in vec4 aParams;
layout(location = 7) in float aFillLimit;
uniform vec2 uCanvasSize;
out vec2 vLocal;
out vec2 vUv;
// The same at the four corners of a quad: not interpolated, which llvmpipe would do
// for every pixel.
flat out vec4 vColor;
flat out vec4 vBorderColor;
flat out vec2 vHalfSize;
flat out vec4 vParams;
flat out float vFillLimit;
void main() {
  vLocal = aLocal;
  vUv = aUv;
  vColor = aColor;
  vBorderColor = aBorderColor;
  vHalfSize = aHalfSize;
  vParams = aParams;
  vFillLimit = aFillLimit;
  gl_Position = vec4(2.0 * aPosition.x / uCanvasSize.x - 1.0, 1.0 - 2.0 * aPosition.y / uCanvasSize.y, 0.0, 1.0);
}
)";

// The fragment program in four forms, one per kind of quad, so each pixel runs only
// its own kind's sums: llvmpipe runs both sides of a branch for every pixel, and one
// program for all of them paid for two texture reads and every distance on each pixel.
// SOLID: flat-coloured shapes and their soft shadows, with no texture read; TEXTURED:
// shapes filled with a picture; PICTURE: a picture over whole pixels with nothing to
// cut its edge, where TEXTURED's coverage is 1 at every pixel; TEXT: glyphs from the
// font's distance field; GLOW: an edge glow from its formula, which costs llvmpipe a
// few sums where a filtered texture read costs it several nanoseconds a pixel.
constexpr const char* CanvasFragment = R"(
in vec2 vLocal;
in vec2 vUv;
flat in vec4 vColor;
flat in vec4 vBorderColor;
flat in vec2 vHalfSize;
flat in vec4 vParams;
flat in float vFillLimit;
uniform sampler2D uTexture;
uniform float uSdfEdge;
out vec4 outColor;
float RoundBox(vec2 p, vec2 halfSize, float radius) {
  vec2 q = abs(p) - halfSize + radius;
  return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
}
vec4 Shape(float d, vec4 color) {
  float w = max(fwidth(d), 1e-3);
  float coverage = clamp(0.5 - d / w, 0.0, 1.0);
  coverage *= clamp(0.5 + (vFillLimit - vLocal.x) / max(fwidth(vLocal.x), 1e-3), 0.0, 1.0);
  if (vParams.y > 0.0) color = mix(vBorderColor, color, clamp(0.5 - (d + vParams.y) / w, 0.0, 1.0));
  return vec4(color.rgb, color.a * coverage);
}
void main() {
#if defined(TEXT)
  float s = texture(uTexture, vUv).a;
  float w = max(fwidth(s) * 0.7, 1e-4);
  float fill = smoothstep(uSdfEdge - w, uSdfEdge + w, s);
  if (vParams.x <= 0.0) {
    outColor = vec4(vColor.rgb, vColor.a * fill);
  } else {
    float edge = uSdfEdge - vParams.x;
    float outline = smoothstep(edge - w, edge + w, s);
    outColor = vec4(mix(vBorderColor.rgb, vColor.rgb, fill), mix(vBorderColor.a * outline, vColor.a, fill));
  }
#elif defined(PICTURE)
  outColor = vColor * texture(uTexture, vUv);
#elif defined(GLOW)
  float edge = min(min(vUv.x, 1.0 - vUv.x), min(vUv.y, 1.0 - vUv.y));
  float t = clamp(1.0 - edge / vParams.z, 0.0, 1.0);
  outColor = vec4(vColor.rgb, vColor.a * t * t);
#elif defined(TEXTURED)
  outColor = Shape(RoundBox(vLocal, vHalfSize, vParams.x), vColor * texture(uTexture, vUv));
#else
  float d = RoundBox(vLocal, vHalfSize, vParams.x);
  if (vParams.w > 0.5) {
    float blur = max(vParams.z, 1e-3);
    outColor = vec4(vColor.rgb, vColor.a * (1.0 - smoothstep(-blur, blur, d)));
  } else {
    outColor = Shape(d, vColor);
  }
#endif
  if (outColor.a < 0.002) discard;
}
)";

// Rects that don't overlap give a zero size, not an empty optional: x spans 0..10 and 20..30 give
// low 20, high 10 and width max(-10, 0) = 0. PushClip relies on this when it dereferences the
// result.
std::optional<UiRect> Intersect(const UiRect& a, const UiRect& b) {
  const glm::vec2 low = glm::max(a.position, b.position);
  const glm::vec2 high = glm::min(a.position + a.size, b.position + b.size);
  return UiRect{low, glm::max(high - low, glm::vec2(0.0f))};
}

Canvas2D::PixelRect Intersect(const Canvas2D::PixelRect& a, const Canvas2D::PixelRect& b) {
  const int x = std::max(a.x, b.x);
  const int y = std::max(a.y, b.y);
  return {x, y, std::max(std::min(a.x + a.width, b.x + b.width) - x, 0),
          std::max(std::min(a.y + a.height, b.y + b.height) - y, 0)};
}

}  // namespace

Canvas2D::Canvas2D(std::shared_ptr<const Font> font, std::shared_ptr<GpuCache> cache)
    : _font(std::move(font)), _cache(cache ? std::move(cache) : std::make_shared<GpuCache>()) {
  assert(_font && "the canvas draws text with a font");
  _white = std::make_shared<const Texture>(Texture::White());
  glGenVertexArrays(1, &_vertexArray);
  glGenBuffers(1, &_vertexBuffer);
  glBindVertexArray(_vertexArray);
  glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
  struct Attribute {
    GLint size;
    std::size_t offset;
  };
  const Attribute attributes[] = {
      {2, offsetof(Vertex, position)}, {2, offsetof(Vertex, local)},       {2, offsetof(Vertex, uv)},
      {4, offsetof(Vertex, color)},    {4, offsetof(Vertex, borderColor)}, {2, offsetof(Vertex, halfSize)},
      {4, offsetof(Vertex, params)},   {1, offsetof(Vertex, fillLimit)},
  };
  for (GLuint i = 0; i < std::size(attributes); ++i) {
    glEnableVertexAttribArray(i);
    glVertexAttribPointer(i, attributes[i].size, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(attributes[i].offset));
  }
  glBindVertexArray(0);
}

Canvas2D::~Canvas2D() {
  glDeleteBuffers(1, &_vertexBuffer);
  glDeleteVertexArrays(1, &_vertexArray);
}

void Canvas2D::Begin(glm::vec2 canvasSize, glm::ivec2 viewportPixels) {
  assert(!_inFrame && "End before the next Begin");
  _inFrame = true;
  // At least one pixel each way, since both the vertex shader and the scissor scale in End divide
  // by this size.
  _canvasSize = glm::max(canvasSize, glm::vec2(1.0f));
  _viewport = viewportPixels;
  _order = 0;
  _clips.clear();
  _vertices.clear();
  _commands.clear();
}

// Each entry is already cut down by the ones below it, so the top of the stack alone is the
// effective clip and PopClip restores the outer one without recomputing.
void Canvas2D::PushClip(const UiRect& rect) {
  _clips.push_back(_clips.empty() ? rect : *Intersect(_clips.back(), rect));
}

void Canvas2D::PopClip() {
  assert(!_clips.empty() && "PopClip matches a PushClip");
  _clips.pop_back();
}

void Canvas2D::AddQuad(Program program, const std::shared_ptr<const Texture>& texture, const Vertex (&corners)[4],
                       const std::optional<PixelRect>& clip) {
  // Consecutive quads with the same order, clip and picture stay neighbours after the
  // stable sort, so they can share one command (and one draw).
  if (_commands.empty() || _commands.back().order != _order || _commands.back().program != program ||
      _commands.back().texture != texture || _commands.back().clip != clip ||
      _commands.back().firstVertex + _commands.back().vertexCount != _vertices.size()) {
    _commands.push_back({_order, _commands.size(), program, clip, texture, _vertices.size(), 0});
  }
  for (const int i : {0, 1, 2, 0, 2, 3}) _vertices.push_back(corners[i]);
  _commands.back().vertexCount += 6;
}

// Because y points down, a positive angle turns clockwise on screen: at 90 degrees the offset (1,
// 0) becomes (0, 1), which is below the pivot. Only the position turns; local stays in the shape's
// own axes, so the shader's distances and fill limit need no knowledge of the rotation.
void Canvas2D::Rotate(Vertex (&corners)[4], glm::vec2 pivot, float rotation) const {
  if (rotation == 0.0f) return;
  const float c = std::cos(rotation);
  const float s = std::sin(rotation);
  for (Vertex& corner : corners) {
    const glm::vec2 d = corner.position - pivot;
    corner.position = pivot + glm::vec2(c * d.x - s * d.y, s * d.x + c * d.y);
  }
}

void Canvas2D::DrawRect(const UiRect& rect, const UiStyle& style) {
  assert(_inFrame && "draw between Begin and End");
  if (rect.size.x <= 0.0f || rect.size.y <= 0.0f) return;
  const glm::vec2 half = rect.size * 0.5f;
  const glm::vec2 centre = rect.position + half;
  const glm::vec2 pivot = rect.position + style.pivot * rect.size;
  const float radius = std::clamp(style.cornerRadius, 0.0f, std::min(half.x, half.y));
  const float fill = std::clamp(style.fillAmount, 0.0f, 1.0f);
  if (fill <= 0.0f) return;

  if (style.shadowBlur > 0.0f && style.shadowColor.a > 0.0f) {
    const glm::vec2 grown = half + glm::vec2(style.shadowBlur);
    const glm::vec2 at = centre + style.shadowOffset;
    Vertex corners[4];
    const glm::vec2 signs[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int i = 0; i < 4; ++i) {
      corners[i] = {at + signs[i] * grown,
                    signs[i] * grown,
                    {0.5f, 0.5f},
                    style.shadowColor,
                    glm::vec4(0.0f),
                    half,
                    {radius, 0.0f, style.shadowBlur, ModeShadow},
                    1e9f};
    }
    Rotate(corners, pivot + style.shadowOffset, style.rotation);
    AddQuad(Program::Solid, _white, corners, CurrentClip());
  }

  const glm::vec2 signs[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  const glm::vec2 uvs[4] = {
      {style.uv.x, style.uv.y}, {style.uv.z, style.uv.y}, {style.uv.z, style.uv.w}, {style.uv.x, style.uv.w}};
  Vertex corners[4];
  for (int i = 0; i < 4; ++i) {
    corners[i] = {centre + signs[i] * half,
                  signs[i] * half,
                  uvs[i],
                  style.color,
                  style.borderColor,
                  half,
                  {radius, std::max(style.borderWidth, 0.0f), 0.0f, ModeShape},
                  -half.x + 2.0f * half.x * fill};
  }
  Rotate(corners, pivot, style.rotation);
  if (style.edgeGlow > 0.0f && style.rotation == 0.0f) {
    DrawGlow(rect, style, corners);
    return;
  }
  const Program program = style.texture ? Program::Textured : Program::Solid;
  const std::shared_ptr<const Texture>& texture = style.texture ? style.texture : _white;
  const std::optional<PixelRect> clip = CurrentClip();
  // A border is drawn over the picture, so only a picture without one is clear.
  const bool plain = style.texture && style.rotation == 0.0f && style.borderWidth <= 0.0f;
  const PixelRect hole = plain ? ClearPixels(rect, style) : PixelRect{};
  if (hole.width <= 0 || hole.height <= 0) {
    AddQuad(program, texture, corners, clip);
    return;
  }
  const std::array<PixelRect, 4> bands = BandsAround(hole);
  auto add = [&](PixelRect scissor, Program quadProgram) {
    if (clip) scissor = Intersect(scissor, *clip);
    if (scissor.width > 0 && scissor.height > 0) AddQuad(quadProgram, texture, corners, scissor);
  };
  const std::optional<PixelRect> pixels = WholePixels(rect);
  if (radius > 0.0f || fill < 1.0f || !pixels) {
    for (const PixelRect& band : bands) add(band, program);
    return;
  }
  // Over whole pixels, square and not cut short (the frame of the screen), the shape
  // covers each of its pixels fully but for its outermost ring, where the interpolated
  // distance may fall a hair short of it: the ring keeps the shape's program, and the
  // pixels inside it take the picture alone.
  const PixelRect& outer = *pixels;
  const PixelRect inner{outer.x + 1, outer.y + 1, outer.width - 2, outer.height - 2};
  for (const PixelRect& band : bands) add(Intersect(band, inner), Program::Picture);
  add({outer.x, outer.y, outer.width, 1}, program);
  add({outer.x, outer.y + outer.height - 1, outer.width, 1}, program);
  add({outer.x, inner.y, 1, inner.height}, program);
  add({outer.x + outer.width - 1, inner.y, 1, inner.height}, program);
}

std::array<Canvas2D::PixelRect, 4> Canvas2D::BandsAround(const PixelRect& hole) const {
  // The same quad again for each band around the hole, scissored to it: every pixel
  // outside the hole is shaded once, from the same triangles, so the picture is the
  // same to the last bit, and the pixels inside are not shaded at all.
  return {{{0, hole.y + hole.height, _viewport.x, _viewport.y - hole.y - hole.height},
           {0, 0, _viewport.x, hole.y},
           {0, hole.y, hole.x, hole.height},
           {hole.x + hole.width, hole.y, _viewport.x - hole.x - hole.width, hole.height}}};
}

void Canvas2D::DrawGlow(const UiRect& rect, const UiStyle& style, Vertex (&corners)[4]) {
  const float share = std::min(style.edgeGlow, 0.5f);
  const glm::vec2 uvs[4] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
  for (int i = 0; i < 4; ++i) {
    corners[i].uv = uvs[i];
    corners[i].params.z = share;
  }
  const std::optional<PixelRect> clip = CurrentClip();
  // Past the glow's reach the alpha is 0: those pixels are left out, as a picture's
  // clear part is.
  UiStyle clear;
  clear.clearUv = {share, share, 1.0f - share, 1.0f - share};
  const PixelRect hole = ClearPixels(rect, clear);
  if (hole.width <= 0 || hole.height <= 0) {
    AddQuad(Program::Glow, _white, corners, clip);
    return;
  }
  for (PixelRect scissor : BandsAround(hole)) {
    if (clip) scissor = Intersect(scissor, *clip);
    if (scissor.width > 0 && scissor.height > 0) AddQuad(Program::Glow, _white, corners, scissor);
  }
}

std::optional<Canvas2D::PixelRect> Canvas2D::WholePixels(const UiRect& rect) const {
  const glm::vec2 scale = glm::vec2(_viewport) / _canvasSize;
  const glm::vec2 low = rect.position * scale;
  const glm::vec2 high = (rect.position + rect.size) * scale;
  constexpr float kTolerance = 1e-4f;  // pixels
  if (glm::any(glm::greaterThan(glm::abs(low - glm::round(low)), glm::vec2(kTolerance))) ||
      glm::any(glm::greaterThan(glm::abs(high - glm::round(high)), glm::vec2(kTolerance))))
    return std::nullopt;
  const glm::ivec2 first(glm::round(low));
  const glm::ivec2 size = glm::ivec2(glm::round(high)) - first;
  return PixelRect{first.x, _viewport.y - first.y - size.y, size.x, size.y};
}

std::optional<Canvas2D::PixelRect> Canvas2D::CurrentClip() const {
  if (_clips.empty()) return std::nullopt;
  // Outward to whole pixels: a clip never cuts a pixel its rect touches.
  const glm::vec2 scale = glm::vec2(_viewport) / _canvasSize;
  const glm::vec2 low = _clips.back().position * scale;
  const glm::vec2 size = _clips.back().size * scale;
  return PixelRect{static_cast<int>(std::floor(low.x)), static_cast<int>(std::floor(_viewport.y - low.y - size.y)),
                   static_cast<int>(std::ceil(size.x)), static_cast<int>(std::ceil(size.y))};
}

Canvas2D::PixelRect Canvas2D::ClearPixels(const UiRect& rect, const UiStyle& style) const {
  const glm::vec4 clear = style.clearUv;
  const glm::vec2 uvLow(style.uv.x, style.uv.y);
  const glm::vec2 uvSpan = glm::vec2(style.uv.z, style.uv.w) - uvLow;
  if (clear.z <= clear.x || clear.w <= clear.y || uvSpan.x == 0.0f || uvSpan.y == 0.0f) return {};
  // The clear part in window pixels, y down, within the rect.
  const glm::vec2 scale = glm::vec2(_viewport) / _canvasSize;
  auto toPixels = [&](glm::vec2 uv) {
    return glm::clamp((rect.position + (uv - uvLow) / uvSpan * rect.size) * scale, rect.position * scale,
                      (rect.position + rect.size) * scale);
  };
  const glm::vec2 a = toPixels({clear.x, clear.y});
  const glm::vec2 b = toPixels({clear.z, clear.w});
  // The pixels whose centres lie inside, a hair inward so that rounding never takes in
  // a pixel the picture reaches.
  constexpr float kMargin = 1e-3f;
  const glm::ivec2 first(glm::ceil(glm::min(a, b) - 0.5f + kMargin));
  const glm::ivec2 last(glm::floor(glm::max(a, b) - 0.5f - kMargin));
  const glm::ivec2 count = last - first + 1;
  if (count.x <= 0 || count.y <= 0) return {};
  return {first.x, _viewport.y - first.y - count.y, count.x, count.y};  // GL's rows count from the bottom
}

// A square whose corner radius is half its side is a circle. The style is taken by value because
// its cornerRadius is overwritten; a radius of zero or less draws nothing, as DrawRect rejects the
// empty size.
void Canvas2D::DrawCircle(glm::vec2 centre, float radius, UiStyle style) {
  style.cornerRadius = radius;
  DrawRect({centre - glm::vec2(radius), glm::vec2(2.0f * radius)}, style);
}

void Canvas2D::AddGlyphs(const Font::TextLayout& layout, const UiRect& box, const TextStyle& style, glm::vec2 offset,
                         glm::vec4 color, float outline) {
  const float k = style.size / Font::BakeSize;
  float top = 0.0f;
  if (style.verticalAlign == VerticalAlign::Middle) top = 0.5f * (box.size.y - layout.size.y);
  if (style.verticalAlign == VerticalAlign::Bottom) top = box.size.y - layout.size.y;
  const glm::vec2 pivot = box.position + style.pivot * box.size;
  const std::shared_ptr<const Texture>& atlas = _font->Atlas();
  const std::optional<PixelRect> clip = CurrentClip();
  for (const Font::PlacedGlyph& placed : layout.glyphs) {
    const Font::AtlasGlyph& glyph = _font->Glyph(placed.codepoint);
    if (glyph.size.x <= 0.0f || glyph.size.y <= 0.0f) continue;
    const float lineWidth = layout.lineWidths[static_cast<std::size_t>(placed.line)];
    float left = 0.0f;
    if (style.align == TextAlign::Center) left = 0.5f * (box.size.x - lineWidth);
    if (style.align == TextAlign::Right) left = box.size.x - lineWidth;
    const glm::vec2 low = box.position + offset + glm::vec2(left, top) + placed.pen + glyph.offset * k;
    const glm::vec2 high = low + glyph.size * k;
    const glm::vec2 positions[4] = {low, {high.x, low.y}, high, {low.x, high.y}};
    const glm::vec2 uvs[4] = {glyph.uvMin, {glyph.uvMax.x, glyph.uvMin.y}, glyph.uvMax, {glyph.uvMin.x, glyph.uvMax.y}};
    Vertex corners[4];
    for (int i = 0; i < 4; ++i) {
      corners[i] = {positions[i],
                    glm::vec2(0.0f),
                    uvs[i],
                    color,
                    style.outlineColor,
                    glm::vec2(0.0f),
                    {outline, 0.0f, 0.0f, ModeText},
                    1e9f};
    }
    Rotate(corners, pivot + offset, style.rotation);
    AddQuad(Program::Text, atlas, corners, clip);
  }
}

// One layout serves both the shadow and the text. The outline is converted from screen pixels to
// atlas pixels and then to field units; its cap leaves the shader's outer threshold at a tenth of
// SdfEdge or more, so it stays above zero and the empty field around a glyph isn't painted.
void Canvas2D::DrawText(std::string_view text, const UiRect& box, const TextStyle& style) {
  assert(_inFrame && "draw between Begin and End");
  if (text.empty() || style.size <= 0.0f) return;
  const Font::TextLayout layout = _font->Layout(text, style.size);
  // Outline width in distance-field units; the field reaches SdfPadding atlas pixels out.
  const float outline = std::min(std::max(style.outlineWidth, 0.0f) * Font::BakeSize / style.size * Font::SdfPerPixel,
                                 Font::SdfEdge * 0.9f);
  // The outline takes the shadow's colour too, so the shadow has the silhouette of the outlined
  // text.
  if (style.shadowOffset != glm::vec2(0.0f) && style.shadowColor.a > 0.0f) {
    TextStyle shadow = style;
    shadow.outlineColor = style.shadowColor;
    AddGlyphs(layout, box, shadow, style.shadowOffset, style.shadowColor, outline);
  }
  AddGlyphs(layout, box, style, glm::vec2(0.0f), style.color, outline);
}

void Canvas2D::Use(Program program) {
  std::unique_ptr<Shader>& slot = _shaders[static_cast<std::size_t>(program)];
  if (!slot) {
    // Made when first drawn with: a screen that never shows a kind of quad has no
    // program for it.
    constexpr std::pair<const char*, const char*> forms[] = {{"canvas", ""},
                                                             {"canvas (textured)", "#define TEXTURED\n"},
                                                             {"canvas (picture)", "#define PICTURE\n"},
                                                             {"canvas (text)", "#define TEXT\n"},
                                                             {"canvas (glow)", "#define GLOW\n"}};
    const auto& [name, define] = forms[static_cast<std::size_t>(program)];
    slot = std::make_unique<Shader>(name, CanvasVertex, std::string("#version 330 core\n") + define + CanvasFragment);
  }
  Shader& shader = *slot;
  shader.Use();
  // What every quad of the frame shares is set once per frame and program.
  if (shader.FrameStamp() == _frameNumber) return;
  shader.SetFrameStamp(_frameNumber);
  shader.Set("uCanvasSize", _canvasSize);
  shader.Set("uTexture", 0);
  if (program == Program::Text) shader.Set("uSdfEdge", Font::SdfEdge);
}

void Canvas2D::End() {
  assert(_inFrame && "Begin first");
  _inFrame = false;
  _drawCalls = 0;
  std::stable_sort(_commands.begin(), _commands.end(),
                   [](const Command& a, const Command& b) { return a.order < b.order; });
  _upload.clear();
  for (const Command& command : _commands) {
    _upload.insert(_upload.end(), _vertices.begin() + static_cast<std::ptrdiff_t>(command.firstVertex),
                   _vertices.begin() + static_cast<std::ptrdiff_t>(command.firstVertex + command.vertexCount));
  }
  if (_upload.empty()) return;
  ++_frameNumber;

  glViewport(0, 0, _viewport.x, _viewport.y);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glBindVertexArray(_vertexArray);
  StreamVertices(_vertexBuffer, _vertexCapacity, _upload.data(), _upload.size() * sizeof(Vertex));
  glActiveTexture(GL_TEXTURE0);

  std::size_t first = 0;
  std::size_t index = 0;
  while (index < _commands.size()) {
    // Join neighbours that share a program, a picture and a clip into one draw.
    const Command& head = _commands[index];
    std::size_t count = 0;
    while (index < _commands.size() && _commands[index].program == head.program &&
           _commands[index].texture == head.texture && _commands[index].clip == head.clip) {
      count += _commands[index].vertexCount;
      ++index;
    }
    if (head.clip) {
      glEnable(GL_SCISSOR_TEST);
      glScissor(head.clip->x, head.clip->y, head.clip->width, head.clip->height);
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    Use(head.program);
    glBindTexture(GL_TEXTURE_2D, _cache->Get(head.texture));
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(first), static_cast<GLsizei>(count));
    ++_drawCalls;
    first += count;
  }
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glBindVertexArray(0);
  _commands.clear();
  _cache->Sweep();
}

}  // namespace engine
