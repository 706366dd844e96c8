#pragma once
// A scene piece for trying the ragdolls by hand (the "Ragdolls" scene): after a short
// wait it deals a fatal hit to every character with hit points in the scene, one
// after another, as a sniper's burst would.
#include "engine/core/Component.h"
#include "engine/core/Sequence.h"

class RagdollShowcase : public engine::Component {
  ENGINE_COMPONENT(RagdollShowcase)
 public:
  void Reflect(engine::FieldVisitor& v) override;

 protected:
  void Start() override;

 private:
  engine::Sequence ShootAll();

  float _delay = 0.5f;     // seconds of game time before the first hit
  float _interval = 0.1f;  // seconds of game time between two hits
  float _damage = 9999.0f;
};
