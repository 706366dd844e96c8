#pragma once
// Linear distance fog toward the horizon, per fragment. Its colour is the main colour
// (_Color) of "material" when one is given, so a level's theme can change the camera's
// fog by changing that shared material; otherwise "color". A material with its own
// _FogColor (the ground's) fades to that colour instead. With "background" on, the
// sky behind everything is the fog colour too, so the far ground melts into it.
// Content: {"type": "Fog", "material": {"asset": "Materials/CameraFog"},
//           "start": 25, "end": 110, "background": true}
// No Fog in the scene: no fog. The first enabled one is used.

#include <glm/vec4.hpp>

#include <memory>

#include "engine/core/Component.h"
#include "engine/render/DrawList.h"
#include "engine/render/Material.h"

namespace engine {

class RenderSystem;

class Fog : public Component {
  ENGINE_COMPONENT(Fog)
 public:
  void Reflect(FieldVisitor& v) override;

  // The material's _Color when there is a material, else the own colour.
  glm::vec4 Color() const;
  void SetColor(glm::vec4 color) { _color = color; }
  const std::shared_ptr<Material>& SharedMaterial() const { return _material; }
  void SetSharedMaterial(std::shared_ptr<Material> material) { _material = std::move(material); }
  float Start() const { return _start; }
  float End() const { return _end; }
  void SetRange(float start, float end);
  bool PaintsBackground() const { return _background; }
  FogSettings Settings() const;

 private:
  friend class RenderSystem;

  std::shared_ptr<Material> _material;
  glm::vec4 _color{0.96f, 0.87f, 0.72f, 1.0f};
  float _start = 25.0f;  // units from the camera
  float _end = 110.0f;   // units from the camera
  bool _background = true;
};

}  // namespace engine
