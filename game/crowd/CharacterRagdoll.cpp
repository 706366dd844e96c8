#include "game/crowd/CharacterRagdoll.h"

#include <string_view>

#include "engine/animation/HumanoidRig.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/Layers.h"
#include "engine/physics/Joints.h"

namespace {

using engine::HumanoidRig;

float BoxVolume(const engine::BoneDef& bone) { return bone.boxSize.x * bone.boxSize.y * bone.boxSize.z; }

// Sums over the whole rig, not just the listed limbs, so a limb's mass does not depend on which
// others are listed.
float RigVolume() {
  float total = 0.0f;
  for (const engine::BoneDef& bone : HumanoidRig::Bones()) total += BoxVolume(bone);
  return total;
}

// How far each joint of the toy figure bends, in degrees from its rest pose. Limbs
// hang from their joints along -Y; elbows fold the forearm forward (+Z) and knees
// the shin backward, which is a turn about +X of -angle and +angle respectively.
void AddJoint(engine::GameObject& limb, int bone, engine::Rigidbody& parent) {
  // Elbows and knees get a hinge and return from this switch; the other bones leave it and get a
  // ball joint below.
  switch (bone) {
    case HumanoidRig::LowerArmL:
    case HumanoidRig::LowerArmR: {
      auto* elbow = limb.AddComponent<engine::HingeJoint>();
      elbow->SetAxis({1, 0, 0});
      // One-sided range: the forearm folds up to 130 degrees forward but not back past straight.
      // The knee mirrors it with 0 to 130.
      elbow->SetLimits(-130.0f, 0.0f);
      elbow->SetConnectedBody(&parent);
      return;
    }
    case HumanoidRig::LowerLegL:
    case HumanoidRig::LowerLegR: {
      auto* knee = limb.AddComponent<engine::HingeJoint>();
      knee->SetAxis({1, 0, 0});
      knee->SetLimits(0.0f, 130.0f);
      knee->SetConnectedBody(&parent);
      return;
    }
    default: break;
  }
  auto* joint = limb.AddComponent<engine::CharacterJoint>();
  switch (bone) {
    case HumanoidRig::Spine:
      // The first axis points up for spine and head, and down for upper arms and thighs, which
      // hang from their joints.
      joint->SetAxes({0, 1, 0}, {1, 0, 0});
      joint->SetLimits(20.0f, 20.0f, 15.0f);
      break;
    case HumanoidRig::Head:
      joint->SetAxes({0, 1, 0}, {1, 0, 0});
      joint->SetLimits(30.0f, 30.0f, 30.0f);
      break;
    case HumanoidRig::UpperArmL:
    case HumanoidRig::UpperArmR:
      joint->SetAxes({0, -1, 0}, {1, 0, 0});
      joint->SetLimits(80.0f, 80.0f, 40.0f);
      break;
    default:  // the thighs
      joint->SetAxes({0, -1, 0}, {1, 0, 0});
      joint->SetLimits(50.0f, 35.0f, 15.0f);
      break;
  }
  joint->SetConnectedBody(&parent);
}

}  // namespace

void CharacterRagdoll::Reflect(engine::FieldVisitor& v) {
  v("_capsuleCollider", _capsuleCollider)("_rigidbodyMain", _rigidbodyMain)("ragdollParts", ragdollParts);
  v("_head", _head)("_impulseForceAfterShoot", _impulseForceAfterShoot);
}

void CharacterRagdoll::Awake() {
  // Must come before the lists are filled, or the components it adds would be missing from them
  // and never be switched.
  EquipLimbs();
  _collider.clear();
  _rigidboy.clear();
  for (const auto& part : ragdollParts) {
    engine::GameObject* limb = part.Get();
    if (!limb) continue;
    if (auto* collider = limb->GetComponent<engine::Collider>()) _collider.emplace_back(collider);
    if (auto* body = limb->GetComponent<engine::Rigidbody>()) _rigidboy.emplace_back(body);
  }
  // Also puts limbs equipped by their author into the living state, whatever their colliders and
  // bodies were set to.
  DeactivateRagdoll();
}

void CharacterRagdoll::EquipLimbs() {
  const float rigVolume = RigVolume();
  // Finds a listed limb by bone name; the first match wins if a name is listed twice.
  auto partNamed = [&](std::string_view name) -> engine::GameObject* {
    for (const auto& part : ragdollParts)
      if (part && part->Name() == name) return part.Get();
    return nullptr;
  };
  for (const auto& part : ragdollParts) {
    engine::GameObject* limb = part.Get();
    // An empty reference and a name unknown to the rig both end up negative and are skipped.
    const int bone = limb ? HumanoidRig::FindBone(limb->Name()) : -1;
    if (bone < 0) continue;  // not a bone of the rig: its author equipped it
    const engine::BoneDef& def = HumanoidRig::GetBone(bone);
    const bool needsCollider = !limb->GetComponent<engine::Collider>();
    const bool needsBody = !limb->GetComponent<engine::Rigidbody>();
    // A limb that brings both its own collider and body keeps its authored layer.
    if (needsCollider || needsBody) limb->SetLayer(engine::Layers::IgnoreRaycast);
    if (needsCollider) {
      auto* box = limb->AddComponent<engine::BoxCollider>();
      box->SetSize(def.boxSize);
      box->SetCenter(def.boxOffset);
    }
    if (needsBody) {
      auto* body = limb->AddComponent<engine::Rigidbody>();
      body->SetIsKinematic(true);
      // Mass follows volume: a bone with a tenth of the rig's volume weighs 15 kg. The limbs add
      // up to 150 kg only if every bone is listed and gets its body here.
      body->SetMass(kCharacterMass * BoxVolume(def) / rigVolume);
    }
  }
  // Joints once every limb has its body: each to the nearest listed ancestor bone.
  for (const auto& part : ragdollParts) {
    engine::GameObject* limb = part.Get();
    const int bone = limb ? HumanoidRig::FindBone(limb->Name()) : -1;
    if (bone < 0 || limb->GetComponent<engine::Joint>()) continue;
    engine::GameObject* parent = nullptr;
    // If the direct parent bone is not listed, the walk goes on to that bone's own parent, until a
    // listed bone is found or the root is passed.
    for (int p = HumanoidRig::GetBone(bone).parent; p >= 0 && !parent; p = HumanoidRig::GetBone(p).parent)
      parent = partNamed(HumanoidRig::GetBone(p).name);
    // A limb with no listed ancestor, or whose ancestor has no body, gets no joint.
    engine::Rigidbody* parentBody = parent ? parent->GetComponent<engine::Rigidbody>() : nullptr;
    if (parentBody) AddJoint(*limb, bone, *parentBody);
  }
  // An authored head is kept. Otherwise this needs the limb bodies added above, and _head stays
  // empty if no Head limb is listed.
  if (!_head)
    if (engine::GameObject* head = partNamed(HumanoidRig::GetBone(HumanoidRig::Head).name))
      _head.Reset(head->GetComponent<engine::Rigidbody>());
}

void CharacterRagdoll::Start() {
  // The limbs' bodies are made by now; the room their colliders take when the
  // character falls is kept from here on, so a death in play allocates nothing for it.
  for (const auto& collider : _collider)
    if (collider) collider->ReserveWorldCollider();
}

void CharacterRagdoll::DeactivateRagdoll() {
  if (auto* capsule = _capsuleCollider.Get()) capsule->SetEnabled(true);
  for (const auto& collider : _collider)
    if (collider) collider->SetEnabled(false);
  for (const auto& body : _rigidboy)
    if (body) body->SetIsKinematic(true);
}

void CharacterRagdoll::ActivateRagdoll() {
  // The capsule goes off before the limb colliders inside it come on.
  if (auto* capsule = _capsuleCollider.Get()) capsule->SetEnabled(false);
  if (auto* main = _rigidbodyMain.Get()) main->SetIsKinematic(false);
  for (const auto& collider : _collider)
    if (collider) collider->SetEnabled(true);
  for (const auto& body : _rigidboy)
    if (body) body->SetIsKinematic(false);
}
