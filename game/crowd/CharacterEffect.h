#pragma once
// A character's splash colours and where its splash is: on death the splash leaves
// the character and is shown on the ground in the character's colours.
#include <glm/vec4.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "game/crowd/Splash.h"

namespace Player {

class CharacterEffect : public engine::Component {
  ENGINE_COMPONENT(CharacterEffect)
 public:
  void Reflect(engine::FieldVisitor& v) override;

  // Shows the splash where it is.
  void ShowSplash();
  // Moves the splash under `parent` keeping its place in the world (none: to the top
  // of the scene, where it outlives the character), then shows it.
  void ShowSplash(engine::Transform* parent);

 private:
  glm::vec4 _color{1.0f};          // the splash picture's tint; authored
  glm::vec4 _colorParticle{1.0f};  // the splash particles' start colour; authored
  engine::Ref<Splash> _splash;     // a child of the character in the template; authored
};

}  // namespace Player
