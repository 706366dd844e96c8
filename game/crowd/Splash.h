#pragma once
// The coloured splash a dying character leaves on the ground: a flat picture that
// grows to a random size with a random turn, and a burst of particles. The template
// keeps it at scale 0, so it is unseen until shown.
#include <vector>

#include <glm/vec4.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"

class Splash : public engine::Component {
  ENGINE_COMPONENT(Splash)
 public:
  static constexpr float kGrowTime = 0.3f;  // seconds of game time
  static constexpr float kMinScale = 0.1f;
  static constexpr float kMaxScale = 0.7f;

  void Reflect(engine::FieldVisitor& v) override;

  // Bursts the particles in `particleColor`, tints the picture `color`, turns the
  // splash a random whole number of degrees in [-180, 179] about the vertical and
  // grows it from its current scale to a random one in [0.1, 0.7].
  void Show(const glm::vec4& color, const glm::vec4& particleColor);

 private:
  engine::Ref<engine::SpriteRenderer> _splash;                        // the picture; authored
  std::vector<engine::Ref<engine::ParticleSystem>> _splashParticles;  // authored
};
