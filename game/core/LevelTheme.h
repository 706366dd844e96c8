#pragma once
// Applies a level's fog colours to the two shared fog materials, so every object drawn
// with them changes at once.
#include <memory>

#include <glm/vec4.hpp>

#include "engine/core/Component.h"

namespace engine {
class Material;
}

class LevelTheme : public engine::Component {
  ENGINE_COMPONENT(LevelTheme)
 public:
  void Reflect(engine::FieldVisitor& v) override;
  // "_FogColor" of the ground material, the main colour of the camera's fog material.
  void Initialize(glm::vec4 fogColorGround, glm::vec4 fogColorCamera);

 private:
  std::shared_ptr<engine::Material> _fogMaterialGround;
  std::shared_ptr<engine::Material> _fogMaterialCamera;
};
