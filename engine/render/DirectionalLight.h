#pragma once
// The scene's one sun: light travels along its object's forward axis (+Z), so an
// object rotated [50, -30, 0] lights the world from above, behind and to the right.
// Content: {"type": "DirectionalLight", "color": [1, 0.93, 0.8], "intensity": 0.58,
//           "ambientColor": [0.5, 0.5, 0.55]}
// Sun and ambient together should add up to about 1 on a sunlit top face, or colours clip.
// The first enabled light on an active object is used.

#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/render/DrawList.h"

namespace engine {

class RenderSystem;

class DirectionalLight : public Component {
  ENGINE_COMPONENT(DirectionalLight)
 public:
  void Reflect(FieldVisitor& v) override;

  glm::vec3 Color() const { return _color; }
  void SetColor(glm::vec3 color) { _color = color; }
  float Intensity() const { return _intensity; }
  void SetIntensity(float intensity) { _intensity = intensity; }
  glm::vec3 AmbientColor() const { return _ambientColor; }
  void SetAmbientColor(glm::vec3 color) { _ambientColor = color; }
  // What the renderer draws with, from the object's rotation.
  LightSettings Settings() const;

 private:
  friend class RenderSystem;

  glm::vec3 _color{1.00f, 0.93f, 0.80f};  // warm sun
  float _intensity = 0.58f;
  glm::vec3 _ambientColor{0.50f, 0.50f, 0.55f};  // slightly cool fill
};

}  // namespace engine
