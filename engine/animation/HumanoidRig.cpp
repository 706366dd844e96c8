#include "engine/animation/HumanoidRig.h"

#include <array>
#include <cassert>

namespace engine {

namespace {

// Toy proportions: the head is about a third of the height, the legs are short.
// Limb boxes hang from their joint (offset -y), so rotating a bone swings its box
// around the joint. The pelvis box overlaps the tops of the thighs by a few
// centimetres (no gap shows when a leg swings), so a ragdoll must not let jointed
// parts collide with each other.
constexpr std::array<BoneDef, HumanoidRig::BoneCount> kBones{{
    //  name          parent                   rest position             box size                 box offset accent
    {"Hips", -1, {0.0f, 0.62f, 0.0f}, {0.44f, 0.16f, 0.28f}, {0.0f, 0.0f, 0.0f}, true},
    {"Spine", HumanoidRig::Hips, {0.0f, 0.09f, 0.0f}, {0.52f, 0.42f, 0.30f}, {0.0f, 0.22f, 0.0f}, false},
    {"Head", HumanoidRig::Spine, {0.0f, 0.44f, 0.0f}, {0.62f, 0.62f, 0.58f}, {0.0f, 0.33f, 0.0f}, false},
    {"UpperArm.L", HumanoidRig::Spine, {0.34f, 0.38f, 0.0f}, {0.15f, 0.25f, 0.15f}, {0.0f, -0.12f, 0.0f}, false},
    {"LowerArm.L", HumanoidRig::UpperArmL, {0.0f, -0.25f, 0.0f}, {0.14f, 0.23f, 0.14f}, {0.0f, -0.12f, 0.0f}, true},
    {"UpperArm.R", HumanoidRig::Spine, {-0.34f, 0.38f, 0.0f}, {0.15f, 0.25f, 0.15f}, {0.0f, -0.12f, 0.0f}, false},
    {"LowerArm.R", HumanoidRig::UpperArmR, {0.0f, -0.25f, 0.0f}, {0.14f, 0.23f, 0.14f}, {0.0f, -0.12f, 0.0f}, true},
    {"UpperLeg.L", HumanoidRig::Hips, {0.12f, -0.02f, 0.0f}, {0.18f, 0.28f, 0.19f}, {0.0f, -0.15f, 0.0f}, false},
    {"LowerLeg.L", HumanoidRig::UpperLegL, {0.0f, -0.30f, 0.0f}, {0.18f, 0.29f, 0.22f}, {0.0f, -0.155f, 0.02f}, false},
    {"UpperLeg.R", HumanoidRig::Hips, {-0.12f, -0.02f, 0.0f}, {0.18f, 0.28f, 0.19f}, {0.0f, -0.15f, 0.0f}, false},
    {"LowerLeg.R", HumanoidRig::UpperLegR, {0.0f, -0.30f, 0.0f}, {0.18f, 0.29f, 0.22f}, {0.0f, -0.155f, 0.02f}, false},
}};

}  // namespace

std::span<const BoneDef> HumanoidRig::Bones() { return kBones; }

const BoneDef& HumanoidRig::GetBone(int index) {
  assert(index >= 0 && index < BoneCount && "bone index out of range");
  return kBones[static_cast<std::size_t>(index)];
}

int HumanoidRig::FindBone(std::string_view name) {
  for (int i = 0; i < BoneCount; ++i) {
    if (kBones[static_cast<std::size_t>(i)].name == name) return i;
  }
  return -1;
}

}  // namespace engine
