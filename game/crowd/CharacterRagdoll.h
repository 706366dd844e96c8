#pragma once
// Switches a character between animated and physics-driven. Alive, the character
// stands in its own capsule, and its limbs (the bones named in `ragdollParts`) have
// their colliders off and their bodies kinematic, following the animation. Activated,
// the capsule goes off and the limbs fall as jointed bodies; subclasses add a push.
//
// On creation a limb that has no collider, body or joint of its own gets them, sized
// from the blocky rig's box for its bone (engine/animation/HumanoidRig.h): a box
// collider, a body weighing its share of kCharacterMass, and a joint to the nearest listed
// ancestor bone (a hinge at elbows and knees, a ball joint with a cone elsewhere).
// Limbs it equips go on the "Ignore Raycast" layer: a body lying on the track must
// neither stop a sniper's line of fire nor wake a trigger zone.
//
// `_rigidbodyMain` turns dynamic with the rest but has no collider left on; author it
// without gravity so the character's root stays where the character fell.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

class CharacterRagdoll : public engine::Component {
 public:
  // Heavy for its size, so the shot's push (500 N*s) throws the body back about a metre
  // or two instead of across the track.
  static constexpr float kCharacterMass = 150.0f;  // kg, shared by the rig's limbs by volume

  void Reflect(engine::FieldVisitor& v) override;

  // Capsule off, main body dynamic, limb colliders on, limb bodies dynamic.
  virtual void ActivateRagdoll();
  // Capsule on, limb colliders off, limb bodies kinematic; the main body is left alone.
  void DeactivateRagdoll();

  const std::vector<engine::Ref<engine::Collider>>& LimbColliders() const { return _collider; }
  const std::vector<engine::Ref<engine::Rigidbody>>& LimbBodies() const { return _rigidboy; }

 protected:
  void Awake() override;
  void Start() override;

  engine::Ref<engine::CapsuleCollider> _capsuleCollider;      // the living character's collider; authored
  engine::Ref<engine::Rigidbody> _rigidbodyMain;              // the character's root body; authored
  std::vector<engine::Ref<engine::GameObject>> ragdollParts;  // the limbs; authored
  engine::Ref<engine::Rigidbody> _head;                       // takes the push; authored, or the Head bone's body
  float _impulseForceAfterShoot = 500.0f;                     // N*s
  std::vector<engine::Ref<engine::Collider>> _collider;       // the limbs' colliders, filled on creation
  std::vector<engine::Ref<engine::Rigidbody>> _rigidboy;      // the limbs' bodies, filled on creation

 private:
  void EquipLimbs();
};
