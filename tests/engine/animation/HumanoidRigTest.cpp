/*
 * Checks the humanoid bone table and the pose maths built on it. The table's order, names and box
 * sizes are tested first, then the figure they build in its rest pose. ComputeModelTransforms
 * turns a RigPose, a rotation and an offset per bone, into one matrix per bone in the character's
 * space, and the tests read joint positions and box corners from those matrices. Each pose starts
 * as a RestPose copy, so the tests share no state and can run in any order.
 */
#include "engine/animation/HumanoidRig.h"

#include <algorithm>
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <glm/glm.hpp>

#include "engine/animation/RigPose.h"

namespace engine {
namespace {

// Lowest and highest y of any box corner in the character's space.
std::pair<float, float> VerticalExtent(const RigPose& pose) {
  auto model = ComputeModelTransforms(pose);
  float low = 1e9f, high = -1e9f;
  for (int b = 0; b < HumanoidRig::BoneCount; ++b) {
    const BoneDef& bone = HumanoidRig::GetBone(b);
    for (int corner = 0; corner < 8; ++corner) {
      // The three low bits of corner pick the sign on x, y and z, so 0 to 7 visits every corner
      // once: 5 is binary 101 and gives (+1, -1, +1).
      glm::vec3 sign((corner & 1) ? 1.f : -1.f, (corner & 2) ? 1.f : -1.f, (corner & 4) ? 1.f : -1.f);
      // The box is given relative to its bone, so the corner is built there and then moved by the
      // bone's matrix. The w of 1 makes the matrix's translation count.
      glm::vec4 p = model[static_cast<std::size_t>(b)] * glm::vec4(bone.boxOffset + sign * bone.boxSize * 0.5f, 1.f);
      low = std::min(low, p.y);
      high = std::max(high, p.y);
    }
  }
  return {low, high};
}

TEST(HumanoidRig, TableIsATreeWithUniqueNamesParentsFirst) {
  auto bones = HumanoidRig::Bones();
  ASSERT_EQ(bones.size(), static_cast<std::size_t>(HumanoidRig::BoneCount));
  EXPECT_EQ(bones[HumanoidRig::Hips].parent, -1);
  std::set<std::string_view> names;
  for (int i = 0; i < HumanoidRig::BoneCount; ++i) {
    const BoneDef& bone = bones[static_cast<std::size_t>(i)];
    EXPECT_TRUE(names.insert(bone.name).second) << bone.name;
    EXPECT_EQ(HumanoidRig::FindBone(bone.name), i);
    // Parents before children lets one forward pass over the table find each parent's matrix
    // ready.
    if (i > 0) {
      EXPECT_GE(bone.parent, 0) << bone.name << " has no parent: only the hips are the root";
      EXPECT_LT(bone.parent, i) << bone.name << " comes before its parent";
    }
    EXPECT_GT(std::min({bone.boxSize.x, bone.boxSize.y, bone.boxSize.z}), 0.0f) << bone.name;
  }
  EXPECT_EQ(HumanoidRig::FindBone("Tail"), -1);
  EXPECT_EQ(HumanoidRig::FindBone(""), -1);
}

TEST(HumanoidRig, RestPoseStandsOnTheGroundWithAToyHead) {
  auto [low, high] = VerticalExtent(RestPose());
  EXPECT_NEAR(low, 0.0f, 1e-4f);
  // Looser than the ground check: the top of the head may miss the nominal height by 0.03, while
  // the soles must touch zero.
  EXPECT_NEAR(high, HumanoidRig::Height, 0.03f);
  // Toy proportions: the head is about a third of the figure.
  float head = HumanoidRig::GetBone(HumanoidRig::Head).boxSize.y;
  EXPECT_GT(head / HumanoidRig::Height, 0.3f);
}

TEST(HumanoidRig, LeftLimbsMirrorRightOnes) {
  // The character faces +Z with its left at +X.
  const std::pair<HumanoidRig::Bone, HumanoidRig::Bone> pairs[] = {{HumanoidRig::UpperArmL, HumanoidRig::UpperArmR},
                                                                   {HumanoidRig::LowerArmL, HumanoidRig::LowerArmR},
                                                                   {HumanoidRig::UpperLegL, HumanoidRig::UpperLegR},
                                                                   {HumanoidRig::LowerLegL, HumanoidRig::LowerLegR}};
  auto model = ComputeModelTransforms(RestPose());
  for (auto [left, right] : pairs) {
    // Column 3 of a glm matrix is its translation, here the joint's position in the character's
    // space.
    glm::vec3 l(model[left][3]), r(model[right][3]);
    EXPECT_GT(l.x, 0.0f) << HumanoidRig::GetBone(left).name;
    EXPECT_NEAR(l.x, -r.x, 1e-5f);
    EXPECT_NEAR(l.y, r.y, 1e-5f);
    EXPECT_EQ(HumanoidRig::GetBone(left).boxSize, HumanoidRig::GetBone(right).boxSize);
  }
}

TEST(HumanoidRig, PoseRotationsAndOffsetsComposeDownTheChain) {
  RigPose pose = RestPose();
  // Raise the left arm sideways to horizontal: the forearm follows its parent.
  pose[HumanoidRig::UpperArmL].rotation = EulerDegreesToQuat({0.0f, 0.0f, 90.0f});
  // An offset on the root must carry through the spine to the arm, so shoulder and elbow both rise
  // by 0.1.
  pose[HumanoidRig::Hips].offset = {0.0f, 0.1f, 0.0f};
  auto rest = ComputeModelTransforms(RestPose());
  auto model = ComputeModelTransforms(pose);
  glm::vec3 shoulder(model[HumanoidRig::UpperArmL][3]);
  glm::vec3 elbow(model[HumanoidRig::LowerArmL][3]);
  EXPECT_NEAR(shoulder.y, rest[HumanoidRig::UpperArmL][3].y + 0.1f, 1e-5f);
  EXPECT_NEAR(elbow.y, shoulder.y, 1e-5f);
  // At rest the elbow hangs 0.25 below the shoulder. Z 90 turns (0, -0.25) in x and y into (0.25,
  // 0), so the whole length shows up along x.
  EXPECT_NEAR(elbow.x - shoulder.x, 0.25f, 1e-5f);
}

TEST(HumanoidRig, EulerOrderIsZThenXThenY) {
  // Z 90 turns -Y (a hanging arm) to +X, X 90 leaves +X alone, Y 90 turns +X to -Z.
  glm::quat q = EulerDegreesToQuat({90.0f, 90.0f, 90.0f});
  // The result depends on the order: turning by X, then Y, then Z would take -Y to -Z, then -X,
  // then back to -Y.
  glm::vec3 down = q * glm::vec3(0.0f, -1.0f, 0.0f);
  EXPECT_NEAR(down.x, 0.0f, 1e-5f);
  EXPECT_NEAR(down.y, 0.0f, 1e-5f);
  EXPECT_NEAR(down.z, -1.0f, 1e-5f);
}

}  // namespace
}  // namespace engine
