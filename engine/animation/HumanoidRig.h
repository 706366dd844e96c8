#pragma once
// The blocky toy humanoid that crowd members, enemies and the giant doll (scaled up)
// share: eleven bones, each with its parent, rest position and the box that draws it.

#include <span>
#include <string_view>

#include <glm/vec3.hpp>

namespace engine {

// One bone of the rig. The character's own space has +Y up, faces +Z, and the
// character's left is +X; feet rest on y = 0.
struct BoneDef {
  std::string_view name;
  int parent = -1;               // index in HumanoidRig::Bones(), -1 for the root
  glm::vec3 restPosition{0.0f};  // units, in the parent's space (the root's in character space)
  glm::vec3 boxSize{0.0f};       // units, full extents of the bone's box part
  glm::vec3 boxOffset{0.0f};     // units, centre of the box in the bone's own space
  bool accent = false;           // drawn in the character's accent colour (white) instead of its body colour
};

class HumanoidRig {
 public:
  // Indices into Bones(). Parents always come before their children, so a single pass
  // over the table composes world transforms.
  enum Bone : int {
    Hips,
    Spine,
    Head,
    UpperArmL,
    LowerArmL,
    UpperArmR,
    LowerArmR,
    UpperLegL,
    LowerLegL,
    UpperLegR,
    LowerLegR,
  };
  static constexpr int BoneCount = 11;
  static constexpr float Height = 1.8f;  // units, top of the head at rest, feet at 0

  static std::span<const BoneDef> Bones();
  static const BoneDef& GetBone(int index);  // asserts 0 <= index < BoneCount
  // Index of the bone named `name` ("UpperArm.L"), or -1.
  static int FindBone(std::string_view name);
};

}  // namespace engine
