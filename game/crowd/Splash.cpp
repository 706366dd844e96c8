/*
 * Plays the splash effect: particles, colour and turn are set at once, while a tween carries the
 * growth on after Show() has returned. Missing references are skipped.
 */
#include "game/crowd/Splash.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/core/FieldVisitor.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/core/Tween.h"

void Splash::Reflect(engine::FieldVisitor& v) { v("_splash", _splash)("_splashParticles", _splashParticles); }

void Splash::Show(const glm::vec4& color, const glm::vec4& particleColor) {
  for (const auto& particles : _splashParticles) {
    if (engine::ParticleSystem* system = particles.Get()) {
      // Set before Play(), so the burst starts in the new colour.
      system->SetStartColor(particleColor);
      system->Play();
    }
  }
  if (engine::SpriteRenderer* picture = _splash.Get()) picture->SetColor(color);
  // Integer bounds pick the whole-number draw, unlike the float draw for the scale below.
  const int degrees = engine::Random::Range(-180, 180);  // 180 itself excluded
  transform().SetRotation(glm::angleAxis(glm::radians(static_cast<float>(degrees)), glm::vec3(0, 1, 0)));
  engine::Tweens::Scale(transform(), engine::Random::Range(kMinScale, kMaxScale), kGrowTime);
}
