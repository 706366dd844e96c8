#pragma once
// A burst effect on a scene object: Play() throws `count` small cubes from the
// object's position along its (rotated) direction cone; they fall with gravity, spin
// and shrink away over their lifetime. Splashes, muzzle flashes, confetti.
// Content: {"type": "ParticleSystem", "startColor": [0.9, 0.1, 0.2], "count": 24,
//           "lifetime": 0.8, "speed": 4, "gravity": [0, -9.81, 0], "size": 0.12,
//           "direction": [0, 1, 0], "spread": 60, "playOnAwake": false,
//           "unscaledTime": false}
// Particles live in the world once thrown: moving the object later does not move
// them. They age in game time, or in real time with "unscaledTime" (an effect that
// must keep playing while the game clock is stopped, like the finish confetti).

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstddef>

#include "engine/core/Component.h"
#include "engine/render/ParticleSimulation.h"

namespace engine {

class RenderSystem;

class ParticleSystem : public Component {
  ENGINE_COMPONENT(ParticleSystem)
 public:
  void Reflect(FieldVisitor& v) override;

  // Throws one burst now. Each call adds another; bursts beyond the cap are cut short.
  void Play();
  // Removes every live particle.
  void Clear();
  // True while any particle of any burst is alive.
  bool IsPlaying() const { return _simulation.IsAlive(); }
  int PlayCount() const { return _playCount; }

  glm::vec4 StartColor() const { return _burst.startColor; }
  void SetStartColor(glm::vec4 color) { _burst.startColor = color; }
  const ParticleBurst& Burst() const { return _burst; }
  ParticleBurst& Burst() { return _burst; }
  const ParticleSimulation& Simulation() const { return _simulation; }

 protected:
  void Awake() override;
  void LateUpdate() override;

 private:
  friend class RenderSystem;

  ParticleBurst _burst;  // startColor, lifetime, speed, gravity, count, size, direction (local), spread
  bool _playOnAwake = false;
  bool _unscaledTime = false;
  int _maxParticles = 512;
  int _playCount = 0;
  bool _seeded = false;
  ParticleSimulation _simulation;
};

}  // namespace engine
