#pragma once
// A text label drawn inside its RectTransform with the game's TrueType font (DejaVu
// Sans Bold): size in canvas units (the height of one line), colour, alignment in
// the rect, and a dark outline or drop shadow so white text reads over the 3D view.
// Lines break only at '\n'. Labels let the pointer through unless `raycastTarget`.
//
//   {"type": "Text", "text": "CHALLENGE 1", "fontSize": 72, "outlineWidth": 6}
#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine::ui {

enum class HorizontalAlign { Left, Center, Right };
enum class VerticalAlign { Top, Middle, Bottom };
bool TryParseEnum(std::string_view name, HorizontalAlign& out);
bool TryParseEnum(std::string_view name, VerticalAlign& out);

class Text final : public Component {
  ENGINE_COMPONENT(Text)
 public:
  void Reflect(FieldVisitor& v) override;

  const std::string& GetText() const { return _text; }
  void SetText(std::string text) { _text = std::move(text); }
  float FontSize() const { return _fontSize; }
  void SetFontSize(float size) { _fontSize = size; }
  const glm::vec4& Color() const { return _color; }
  void SetColor(glm::vec4 color) { _color = color; }
  float Alpha() const { return _color.a; }
  void SetAlpha(float alpha) { _color.a = alpha; }
  HorizontalAlign Align() const { return _align; }
  VerticalAlign VAlign() const { return _verticalAlign; }
  void SetAlign(HorizontalAlign align, VerticalAlign vertical = VerticalAlign::Middle) {
    _align = align;
    _verticalAlign = vertical;
  }
  float OutlineWidth() const { return _outlineWidth; }
  const glm::vec4& OutlineColor() const { return _outlineColor; }
  void SetOutline(float width, glm::vec4 color) {
    _outlineWidth = width;
    _outlineColor = color;
  }
  const glm::vec2& ShadowOffset() const { return _shadowOffset; }
  const glm::vec4& ShadowColor() const { return _shadowColor; }
  void SetShadow(glm::vec2 offset, glm::vec4 color) {
    _shadowOffset = offset;
    _shadowColor = color;
  }
  bool RaycastTarget() const { return _raycastTarget; }
  void SetRaycastTarget(bool target) { _raycastTarget = target; }

 private:
  std::string _text;        // UTF-8
  float _fontSize = 48.0f;  // canvas units per line
  glm::vec4 _color{1.0f};
  HorizontalAlign _align = HorizontalAlign::Center;
  VerticalAlign _verticalAlign = VerticalAlign::Middle;
  float _outlineWidth = 0.0f;  // canvas units; at most about fontSize / 6
  glm::vec4 _outlineColor{0.10f, 0.08f, 0.12f, 1.0f};
  glm::vec2 _shadowOffset{0.0f, 0.0f};  // canvas units; zero: no shadow
  glm::vec4 _shadowColor{0.0f, 0.0f, 0.0f, 0.45f};
  bool _raycastTarget = false;
};

}  // namespace engine::ui
