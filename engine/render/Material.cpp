/*
 * Holds a material's colours and floats in two maps keyed by property name, and fills them from a
 * FieldVisitor. A property that was never set has no entry, so readers can tell it from one set to
 * zero: GetColor gives nullopt and GetFloat the caller's fallback.
 */
#include "engine/render/Material.h"

#include <cmath>
#include <string>

#include "engine/core/FieldVisitor.h"

namespace engine {

bool TryParseEnum(std::string_view name, ShaderKind& out) {
  // An unknown name leaves `out` as it was.
  if (name == "lit")
    out = ShaderKind::Lit;
  else if (name == "unlit")
    out = ShaderKind::Unlit;
  else if (name == "ground")
    out = ShaderKind::Ground;
  else
    return false;
  return true;
}

Material::Material(ShaderKind kind, glm::vec4 color) : _kind(kind) { SetColor(color); }

void Material::Reflect(FieldVisitor& v) {
  // The note is read into a local and dropped, so a material does not remember it.
  std::string note;
  v("name", note)("shader", _kind);
  // A number is taken as the kind's index, which must name one.
  if (_kind > ShaderKind::Ground) v.Fail("shader", "expected \"lit\", \"unlit\" or \"ground\"");
  // Colours and floats the file leaves out stay unset, so the renderer's fallbacks apply.
  auto color = [&](std::string_view name) {
    // NaN marks a field that was not read. If x is still NaN after the visit, no entry is made; an
    // infinite value passes that test and is reported below.
    glm::vec4 value{NAN};
    v(name.data(), value);
    if (std::isnan(value.x)) return;
    for (int i = 0; i < 4; ++i)
      if (!std::isfinite(value[i])) v.Fail(std::string(name), "expected finite numbers");
    SetColor(name, value);
  };
  auto number = [&](std::string_view name) {
    float value = NAN;
    v(name.data(), value);
    if (std::isnan(value)) return;
    if (!std::isfinite(value)) v.Fail(std::string(name), "expected a finite number");
    SetFloat(name, value);
  };
  color(ColorProperty);
  color(FogColorProperty);
  number(EmissionProperty);
  number(FogAmountProperty);
}
glm::vec4 Material::Color() const { return GetColor(ColorProperty).value_or(glm::vec4{1.0f}); }

void Material::SetColor(glm::vec4 color) { SetColor(ColorProperty, color); }

std::optional<glm::vec4> Material::GetColor(std::string_view name) const {
  const auto it = _colors.find(name);
  if (it == _colors.end()) return std::nullopt;
  return it->second;
}

void Material::SetColor(std::string_view name, glm::vec4 color) {
  // The maps compare with std::less<>, so a string_view is looked up directly and a std::string
  // key is built just for a new entry.
  const auto it = _colors.find(name);
  if (it != _colors.end()) {
    it->second = color;
  } else {
    _colors.emplace(std::string(name), color);
  }
}

void Material::ClearColor(std::string_view name) {
  const auto it = _colors.find(name);
  if (it != _colors.end()) _colors.erase(it);
}

float Material::GetFloat(std::string_view name, float fallback) const {
  const auto it = _floats.find(name);
  return it == _floats.end() ? fallback : it->second;
}

void Material::SetFloat(std::string_view name, float value) {
  const auto it = _floats.find(name);
  if (it != _floats.end()) {
    it->second = value;
  } else {
    _floats.emplace(std::string(name), value);
  }
}

}  // namespace engine
