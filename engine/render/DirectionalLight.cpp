/*
 * Exposes the sun's colours and strength to content, reports a negative intensity, and combines
 * them with the object's forward direction into the renderer's settings.
 */
#include "engine/render/DirectionalLight.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"

namespace engine {

void DirectionalLight::Reflect(FieldVisitor& v) {
  v("color", _color)("intensity", _intensity)("ambientColor", _ambientColor);
  if (_intensity < 0.0f) v.Fail("intensity", "expected 0 or more");
}

LightSettings DirectionalLight::Settings() const { return {transform().Forward(), _color * _intensity, _ambientColor}; }

}  // namespace engine
