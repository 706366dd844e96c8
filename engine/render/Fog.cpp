/*
 * Reads and checks the fog's fields and packs them as FogSettings, where a material's colour takes
 * precedence over the fog's own.
 */
#include "engine/render/Fog.h"

#include <algorithm>

#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"

namespace engine {

void Fog::Reflect(FieldVisitor& v) {
  v("material", _material)("color", _color)("start", _start)("end", _end)("background", _background);
  if (_start < 0.0f) v.Fail("start", "expected a distance of 0 or more");
  if (_end <= _start) v.Fail("end", "expected a distance beyond start");
}

glm::vec4 Fog::Color() const { return _material ? _material->Color() : _color; }

void Fog::SetRange(float start, float end) {
  _start = std::max(start, 0.0f);
  // Measured from the clamped start: SetRange(-2, -1) stores 0 and 0.001.
  _end = std::max(end, _start + 1e-3f);
}

FogSettings Fog::Settings() const { return {glm::vec3(Color()), _start, _end, true}; }

}  // namespace engine
