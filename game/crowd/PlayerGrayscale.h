#pragma once
// Swaps a waiting character's body between the grey material and its own colours.
// The own materials are remembered when the component is enabled, which comes before
// the pick-up's first frame, so what is remembered is always the coloured look.
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

namespace Player {

class PlayerGrayscale : public engine::Component {
  ENGINE_COMPONENT(PlayerGrayscale)
 public:
  void Reflect(engine::FieldVisitor& v) override;
  void EnableGrayScale();
  void DisableGrayscale();

 protected:
  void OnEnable() override;

 private:
  // The body: every renderer below this object is part of it (the eyes are painted
  // by the renderer and keep their colour).
  engine::Ref<engine::GameObject> _mesh;
  std::shared_ptr<engine::Material> _grayscaleMaterial;
  struct Saved {
    engine::Ref<engine::MeshRenderer> renderer;
    std::shared_ptr<engine::Material> material;
  };
  std::vector<Saved> _savedMaterial;
};

}  // namespace Player
