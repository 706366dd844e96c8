/*
 * Blends two poses bone by bone, and turns a pose of local rotations and offsets into one matrix
 * per bone in the character's space by walking the rig's table once.
 */
#include "engine/animation/RigPose.h"

#include <glm/gtc/matrix_transform.hpp>

namespace engine {

RigPose RestPose() { return RigPose{}; }

void BlendPoses(const RigPose& from, const RigPose& to, float weight, RigPose& out) {
  // Each bone's values are read before they are overwritten, so `out` may be the same object as
  // `from` or `to`.
  for (std::size_t i = 0; i < out.size(); ++i) {
    // glm::slerp picks the shorter arc itself, so q and -q blend the same way.
    out[i].rotation = glm::normalize(glm::slerp(from[i].rotation, to[i].rotation, weight));
    out[i].offset = glm::mix(from[i].offset, to[i].offset, weight);
  }
}

std::array<glm::mat4, HumanoidRig::BoneCount> ComputeModelTransforms(const RigPose& pose) {
  std::array<glm::mat4, HumanoidRig::BoneCount> model{};
  for (int i = 0; i < HumanoidRig::BoneCount; ++i) {
    const BoneDef& bone = HumanoidRig::GetBone(i);
    const BonePose& local = pose[static_cast<std::size_t>(i)];
    glm::mat4 localMatrix =
        glm::translate(glm::mat4(1.0f), bone.restPosition + local.offset) * glm::mat4_cast(local.rotation);
    // The parent's matrix is already final because its index is lower; a child listed first would
    // multiply by an unfilled one.
    model[static_cast<std::size_t>(i)] =
        bone.parent < 0 ? localMatrix : model[static_cast<std::size_t>(bone.parent)] * localMatrix;
  }
  return model;
}

glm::quat EulerDegreesToQuat(const glm::vec3& degrees) {
  glm::vec3 r = glm::radians(degrees);
  glm::quat qx = glm::angleAxis(r.x, glm::vec3(1.0f, 0.0f, 0.0f));
  glm::quat qy = glm::angleAxis(r.y, glm::vec3(0.0f, 1.0f, 0.0f));
  glm::quat qz = glm::angleAxis(r.z, glm::vec3(0.0f, 0.0f, 1.0f));
  // The product applies right to left: Z first, then X, then Y.
  return glm::normalize(qy * qx * qz);
}

}  // namespace engine
