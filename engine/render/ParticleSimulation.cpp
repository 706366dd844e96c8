/*
 * Simulates short-lived particles in one vector that emission and update share. Emit appends
 * particles with randomly varied heading, speed, lifetime and spin, all drawn from the
 * simulation's own generator, so the order of the draws decides what each particle gets. Update
 * then ages and moves them and erases those that have reached their lifetime.
 */
#include "engine/render/ParticleSimulation.h"

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

float Particle::CurrentSize() const {
  const float t = std::clamp(age / lifetime, 0.0f, 1.0f);
  // Shrinks slowly at first and faster near the end: at half the lifetime, 75% of the size is
  // left.
  return size * (1.0f - t * t);
}

ParticleSimulation::ParticleSimulation(std::uint32_t seed, std::size_t maxParticles)
    : _random(seed), _maxParticles(maxParticles) {}

void ParticleSimulation::Reseed(std::uint32_t seed, std::size_t maxParticles) {
  _random.seed(seed);
  _maxParticles = maxParticles;
}

void ParticleSimulation::Emit(const ParticleBurst& burst, glm::vec3 origin) {
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  std::uniform_real_distribution<float> signedUnit(-1.0f, 1.0f);
  const glm::vec3 axis = glm::length(burst.direction) > 1e-6f ? glm::normalize(burst.direction) : glm::vec3(0, 1, 0);
  // Any two directions perpendicular to the cone's axis.
  const glm::vec3 helper = std::abs(axis.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
  const glm::vec3 side = glm::normalize(glm::cross(axis, helper));
  const glm::vec3 other = glm::cross(axis, side);
  // For 60 degrees this is 0.5, so cosTheta runs from 1 down to 0.5; for 180 it is -1 and headings
  // cover the sphere.
  const float cosSpread = std::cos(glm::radians(std::clamp(burst.spreadDegrees, 0.0f, 180.0f)));

  // The min keeps the unsigned subtraction from wrapping when Reseed has set the cap below the
  // live count: cap 100 with 150 alive gives room 0.
  const std::size_t room = _maxParticles - std::min(_maxParticles, _particles.size());
  const std::size_t count = std::min(room, static_cast<std::size_t>(std::max(burst.count, 0)));
  for (std::size_t i = 0; i < count; ++i) {
    // Uniform over the spherical cap around the axis.
    const float cosTheta = 1.0f - unit(_random) * (1.0f - cosSpread);
    const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
    const float phi = glm::two_pi<float>() * unit(_random);
    const glm::vec3 heading = axis * cosTheta + (side * std::cos(phi) + other * std::sin(phi)) * sinTheta;

    Particle particle;
    particle.position = origin;
    particle.velocity = heading * burst.speed * (1.0f + burst.speedJitter * signedUnit(_random));
    particle.gravity = burst.gravity;
    particle.color = burst.startColor;
    // The floor keeps the lifetime positive even with a jitter above 1, since CurrentSize divides
    // by it.
    particle.lifetime = std::max(0.01f, burst.lifetime * (1.0f + burst.lifetimeJitter * signedUnit(_random)));
    particle.size = burst.size;
    glm::vec3 spin{signedUnit(_random), signedUnit(_random), signedUnit(_random)};
    particle.spinAxis = glm::length(spin) > 1e-3f ? glm::normalize(spin) : glm::vec3(0, 1, 0);
    particle.spinSpeed = 4.0f + 8.0f * unit(_random);
    _particles.push_back(particle);
  }
}

void ParticleSimulation::Update(float dt) {
  for (Particle& particle : _particles) {
    particle.age += dt;
    // Velocity changes before position, so the new speed already counts in this step.
    particle.velocity += particle.gravity * dt;
    particle.position += particle.velocity * dt;
  }
  std::erase_if(_particles, [](const Particle& particle) { return particle.age >= particle.lifetime; });
}

}  // namespace engine
