#pragma once
// Places idle enemy fighters in a level: one fighter template per authored point,
// turned to face the oncoming crowd, each in its own idle animation.
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace Controllers {

class FighterSpawner : public engine::Component {
  ENGINE_COMPONENT(FighterSpawner)
 public:
  static constexpr const char* FighterTemplatePath = "Prefabs/Enemys/Fighter";

  void Reflect(engine::FieldVisitor& v) override;

  const std::vector<engine::Ref<engine::GameObject>>& Fighters() const { return _fighter; }

  engine::Ref<engine::GameObject> fighter;                    // the fighter placed last
  std::vector<engine::Ref<engine::GameObject>> fighterPoint;  // where fighters stand; authored

 protected:
  void Awake() override;

 private:
  int32_t _fightersQuantity = 0;                          // fighters to place; authored
  std::vector<engine::Ref<engine::GameObject>> _fighter;  // the fighters placed, in order
};

}  // namespace Controllers
