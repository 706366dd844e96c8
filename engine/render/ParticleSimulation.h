#pragma once
// CPU-simulated particle bursts: splashes, muzzle flashes, confetti. Each Emit throws
// `count` particles from a point; they fly, fall with gravity, spin and shrink to
// nothing over their lifetime. The renderer draws them as small lit cubes.

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <algorithm>
#include <cstdint>
#include <random>
#include <span>
#include <vector>

namespace engine {

struct ParticleBurst {
  glm::vec4 startColor{1.0f};             // RGBA 0..1, each particle's colour
  float lifetime = 0.8f;                  // seconds
  float lifetimeJitter = 0.3f;            // fraction of the lifetime, each way
  float speed = 4.0f;                     // units per second
  float speedJitter = 0.4f;               // fraction of the speed, each way
  glm::vec3 gravity{0.0f, -9.81f, 0.0f};  // units per second squared
  int count = 20;
  float size = 0.15f;                     // cube edge at birth, units
  glm::vec3 direction{0.0f, 1.0f, 0.0f};  // centre of the cone the particles fly in
  float spreadDegrees = 60.0f;            // half-angle of that cone; 180 flies every way
};

struct Particle {
  glm::vec3 position{0.0f};
  glm::vec3 velocity{0.0f};
  glm::vec3 gravity{0.0f};  // units per second squared
  glm::vec3 spinAxis{0.0f, 1.0f, 0.0f};
  glm::vec4 color{1.0f};
  float age = 0.0f;        // seconds
  float lifetime = 1.0f;   // seconds
  float size = 0.1f;       // at birth
  float spinSpeed = 0.0f;  // radians per second

  // Edge length now: shrinks smoothly to 0 at the end of life.
  float CurrentSize() const;
  float SpinAngle() const { return spinSpeed * age; }
};

class ParticleSimulation {
 public:
  explicit ParticleSimulation(std::uint32_t seed = 1, std::size_t maxParticles = 2048);

  // Adds a burst at `origin`; particles beyond the cap are not made.
  void Emit(const ParticleBurst& burst, glm::vec3 origin);
  // Ages and moves every particle by `dt` seconds and drops the dead.
  void Update(float dt);
  void Clear() { _particles.clear(); }
  // Starts the random source over and sets the cap; live particles and the room
  // already kept stay.
  void Reseed(std::uint32_t seed, std::size_t maxParticles);
  // Keeps room for this many particles (at most the cap), so bursts up to it make no
  // allocation.
  void Reserve(std::size_t count) { _particles.reserve(std::min(count, _maxParticles)); }

  bool IsAlive() const { return !_particles.empty(); }
  std::size_t Count() const { return _particles.size(); }
  std::span<const Particle> Particles() const { return _particles; }

 private:
  std::vector<Particle> _particles;
  std::mt19937 _random;
  std::size_t _maxParticles = 2048;
};

}  // namespace engine
