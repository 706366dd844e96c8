#pragma once
// Draws the 2D interface over the 3D view, in window pixel coordinates (origin top
// left, y down): solid or textured quads, rounded rectangles and circles with smooth
// edges, borders and soft drop shadows (a signed distance in the fragment shader),
// horizontal fill, rotation about a pivot, and text from a Font's distance-field
// atlas with outline or shadow. Begin, draw in any order, End: commands are drawn by
// their order value (SetOrder), equal orders in submission order, each clipped by the
// clip rectangle current when it was submitted. Needs the GL context current.

#include "engine/render/Font.h"
#include "engine/render/GpuCache.h"
#include "engine/render/Texture.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace engine {

class Shader;

struct UiRect {
  glm::vec2 position{0.0f};  // top-left, window pixels
  glm::vec2 size{0.0f};      // pixels
};

struct UiStyle {
  glm::vec4 color{1.0f};                   // RGBA 0..1; multiplies the texture
  std::shared_ptr<const Texture> texture;  // none: solid colour
  glm::vec4 uv{0.0f, 0.0f, 1.0f, 1.0f};    // u0, v0 (top-left), u1, v1 of the texture
  // u0, v0, u1, v1 of a part of the texture that is wholly clear, read with linear
  // filtering too (its texels' centres bound it): the pixels over it are not shaded at
  // all, which draws the same picture; kept only by a shape without rotation or
  // border. Empty (u1 <= u0 or v1 <= v0): none.
  glm::vec4 clearUv{0.0f};
  // A glow along the rect's edges, clear in the middle, worked out for each pixel
  // instead of read from a picture: the share of each side it reaches in (0: none).
  // Its alpha is the colour's times t * t, t falling from 1 at the edge to 0 there.
  // Drawn so only by a rect without rotation; the texture is not read.
  float edgeGlow = 0.0f;
  float cornerRadius = 0.0f;  // pixels, clamped to half the smaller side
  float borderWidth = 0.0f;   // pixels, inside the edge
  glm::vec4 borderColor{0.0f, 0.0f, 0.0f, 1.0f};
  float shadowBlur = 0.0f;             // pixels of softness; 0 draws no shadow
  glm::vec2 shadowOffset{0.0f, 6.0f};  // pixels
  glm::vec4 shadowColor{0.0f, 0.0f, 0.0f, 0.35f};
  float fillAmount = 1.0f;      // 0..1, the part drawn from the left edge
  float rotation = 0.0f;        // radians, clockwise on screen
  glm::vec2 pivot{0.5f, 0.5f};  // rotation centre within the rect, 0..1 from top-left
};

enum class TextAlign { Left, Center, Right };
enum class VerticalAlign { Top, Middle, Bottom };

struct TextStyle {
  float size = 40.0f;  // pixel height of a line
  glm::vec4 color{1.0f};
  TextAlign align = TextAlign::Center;
  VerticalAlign verticalAlign = VerticalAlign::Middle;
  float outlineWidth = 0.0f;  // pixels; at most about size / 6
  glm::vec4 outlineColor{0.10f, 0.08f, 0.12f, 1.0f};
  glm::vec2 shadowOffset{0.0f, 0.0f};  // pixels; zero draws no shadow
  glm::vec4 shadowColor{0.0f, 0.0f, 0.0f, 0.45f};
  float rotation = 0.0f;  // radians, clockwise, about the box's pivot
  glm::vec2 pivot{0.5f, 0.5f};
};

class Canvas2D {
 public:
  // A scissor rectangle: window pixels, GL's rows counted from the bottom.
  struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const PixelRect&) const = default;
  };

  explicit Canvas2D(std::shared_ptr<const Font> font, std::shared_ptr<GpuCache> cache = nullptr);
  ~Canvas2D();
  Canvas2D(const Canvas2D&) = delete;
  Canvas2D& operator=(const Canvas2D&) = delete;

  // `canvasSize` is the window size in pixels; it is stretched over the viewport.
  void Begin(glm::vec2 canvasSize, glm::ivec2 viewportPixels);
  void SetOrder(int order) { _order = order; }
  int Order() const { return _order; }
  void PushClip(const UiRect& rect);  // intersects with the current clip
  void PopClip();

  void DrawRect(const UiRect& rect, const UiStyle& style);
  void DrawCircle(glm::vec2 centre, float radius, UiStyle style);
  // Lays the text out in `box` by the style's alignment; lines break only at '\n'.
  void DrawText(std::string_view text, const UiRect& box, const TextStyle& style);
  void End();

  const Font& GetFont() const { return *_font; }
  int DrawCalls() const { return _drawCalls; }  // of the last End

 private:
  struct Vertex {
    glm::vec2 position;  // canvas pixels
    glm::vec2 local;     // pixels from the shape's centre, before rotation
    glm::vec2 uv;
    glm::vec4 color;
    glm::vec4 borderColor;  // the outline colour for text
    glm::vec2 halfSize;
    glm::vec4 params;  // shape: radius, border, blur, mode; text: outline, 0, 0, mode
    float fillLimit;   // local x beyond which nothing is drawn
  };
  // The fragment program a quad needs (see the shader's four forms).
  enum class Program : std::uint8_t { Solid, Textured, Picture, Text, Glow };
  struct Command {
    int order;
    std::size_t sequence;
    Program program;
    std::optional<PixelRect> clip;  // the scissor
    std::shared_ptr<const Texture> texture;
    std::size_t firstVertex;
    std::size_t vertexCount;
  };
  void AddQuad(Program program, const std::shared_ptr<const Texture>& texture, const Vertex (&corners)[4],
               const std::optional<PixelRect>& clip);
  std::optional<PixelRect> CurrentClip() const;  // the clip of PushClip in window pixels
  // The window pixels over the texture's clear part (style.clearUv), none if empty.
  PixelRect ClearPixels(const UiRect& rect, const UiStyle& style) const;
  // The four bands of the viewport around `hole`, which together cover the rest of it.
  std::array<PixelRect, 4> BandsAround(const PixelRect& hole) const;
  void DrawGlow(const UiRect& rect, const UiStyle& style, Vertex (&corners)[4]);  // style.edgeGlow
  // The rect's pixels when each of its edges lies on a pixel's edge, else none.
  std::optional<PixelRect> WholePixels(const UiRect& rect) const;
  void Use(Program program);
  void Rotate(Vertex (&corners)[4], glm::vec2 pivot, float rotation) const;
  void AddGlyphs(const Font::TextLayout& layout, const UiRect& box, const TextStyle& style, glm::vec2 offset,
                 glm::vec4 color, float outline);

  std::shared_ptr<const Font> _font;
  std::shared_ptr<GpuCache> _cache;
  std::array<std::unique_ptr<Shader>, 5> _shaders;  // by Program
  std::shared_ptr<const Texture> _white;
  unsigned _vertexArray = 0;
  unsigned _vertexBuffer = 0;
  std::size_t _vertexCapacity = 0;  // bytes

  glm::vec2 _canvasSize{0.0f};
  glm::ivec2 _viewport{0};
  int _order = 0;
  std::vector<UiRect> _clips;
  std::vector<Vertex> _vertices;  // as submitted
  std::vector<Vertex> _upload;    // in drawing order
  std::vector<Command> _commands;
  int _drawCalls = 0;
  std::uint64_t _frameNumber = 0;  // frames drawn, for the programs' shared uniforms
  bool _inFrame = false;
};

}  // namespace engine
