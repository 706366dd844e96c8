#include "engine/render/ParticleSystem.h"

#include <algorithm>

#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace engine {

void ParticleSystem::Reflect(FieldVisitor& v) {
  v("startColor", _burst.startColor)("count", _burst.count)("lifetime", _burst.lifetime);
  v("lifetimeJitter", _burst.lifetimeJitter)("speed", _burst.speed)("speedJitter", _burst.speedJitter);
  v("gravity", _burst.gravity)("size", _burst.size)("direction", _burst.direction)("spread", _burst.spreadDegrees);
  v("playOnAwake", _playOnAwake)("unscaledTime", _unscaledTime)("maxParticles", _maxParticles);
  if (_burst.count < 0) v.Fail("count", "expected 0 or more");
  if (_burst.lifetime <= 0.0f) v.Fail("lifetime", "expected seconds above 0");
  if (_maxParticles < 1 || _maxParticles > 100000) v.Fail("maxParticles", "expected 1 to 100000");
  // Room for one burst from the start: a pooled effect's first burst comes in play,
  // and it should not allocate there. Overlapping bursts may still grow it.
  if (_maxParticles >= 1 && _maxParticles <= 100000 && _burst.count > 0)
    _simulation.Reserve(std::min(static_cast<std::size_t>(_burst.count), static_cast<std::size_t>(_maxParticles)));
}

void ParticleSystem::Awake() {
  if (_playOnAwake) Play();
}

void ParticleSystem::Play() {
  if (!_seeded) {
    // Its own seed: effects must not draw from the game's random source, or a windowed
    // run would play differently from a headless one.
    _simulation.Reseed(static_cast<std::uint32_t>(InstanceId() * 2654435761u), static_cast<std::size_t>(_maxParticles));
    _seeded = true;
  }
  ParticleBurst burst = _burst;
  burst.direction = transform().Rotation() * _burst.direction;
  _simulation.Emit(burst, transform().Position());
  ++_playCount;
}

void ParticleSystem::Clear() { _simulation.Clear(); }

void ParticleSystem::LateUpdate() {
  // The clock is chosen per update, so switching _unscaledTime also affects particles already
  // flying.
  if (_simulation.IsAlive()) _simulation.Update(_unscaledTime ? Time::UnscaledDeltaTime() : Time::DeltaTime());
}

}  // namespace engine
