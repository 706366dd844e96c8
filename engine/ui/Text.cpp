/*
 * Connects a label's authored fields to its members, with the two alignments read by name through
 * the TryParseEnum overloads.
 */
#include "engine/ui/Text.h"

#include "engine/core/FieldVisitor.h"

namespace engine::ui {

// Matching is exact, and `out` is written only on success, so a default survives an unknown name.
bool TryParseEnum(std::string_view name, HorizontalAlign& out) {
  if (name == "Left")
    out = HorizontalAlign::Left;
  else if (name == "Center")
    out = HorizontalAlign::Center;
  else if (name == "Right")
    out = HorizontalAlign::Right;
  else
    return false;
  return true;
}

bool TryParseEnum(std::string_view name, VerticalAlign& out) {
  if (name == "Top")
    out = VerticalAlign::Top;
  else if (name == "Middle")
    out = VerticalAlign::Middle;
  else if (name == "Bottom")
    out = VerticalAlign::Bottom;
  else
    return false;
  return true;
}

void Text::Reflect(FieldVisitor& v) {
  v("text", _text)("fontSize", _fontSize)("color", _color)("align", _align)("verticalAlign", _verticalAlign)(
      "outlineWidth", _outlineWidth)("outlineColor", _outlineColor)("shadowOffset", _shadowOffset)(
      "shadowColor", _shadowColor)("raycastTarget", _raycastTarget);
  // Checked after the fields are read, so it tests the authored size or else the default.
  if (_fontSize <= 0.0f) v.Fail("fontSize", "expected a size above 0");
}

}  // namespace engine::ui
