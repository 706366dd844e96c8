#pragma once
// A pose of the humanoid rig: per bone, a local rotation and a position offset from
// the bone's rest position. A bone's local transform is
// (HumanoidRig rest position + offset, rotation).

#include <array>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "engine/animation/HumanoidRig.h"

namespace engine {

struct BonePose {
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};  // local to the parent, identity at rest
  glm::vec3 offset{0.0f};                      // units, added to the rest position
};

using RigPose = std::array<BonePose, HumanoidRig::BoneCount>;

// Every bone at rest.
RigPose RestPose();

// Blends `from` toward `to`: weight 0 gives `from`, 1 gives `to`; rotations slerp on
// the shortest arc, offsets lerp. `out` may alias either input.
void BlendPoses(const RigPose& from, const RigPose& to, float weight, RigPose& out);

// Each bone's transform in the character's space (feet on y = 0) for `pose`.
std::array<glm::mat4, HumanoidRig::BoneCount> ComputeModelTransforms(const RigPose& pose);

// Builds a rotation from Euler angles in degrees, applied Z first, then X, then Y
// (the scene's transform convention), as the authored clips write them.
glm::quat EulerDegreesToQuat(const glm::vec3& degrees);

}  // namespace engine
