#pragma once
// A keyframed motion of the humanoid rig: per bone, local rotations (slerped) and
// position offsets (lerped) over time, looping or played once.
//
// Authored as JSON (content/Animators/Clips/<Name>.json):
//   { "length": 0.6, "loop": true,
//     "tracks": { "UpperArm.L": { "rotation": [[0, -40, 0, 6], [0.3, 40, 0, 6]],
//                                 "offset":   [[0, 0, 0.02, 0], ...] } } }
// Each key is [time in seconds, x, y, z]: Euler degrees for rotations (applied Z, X,
// then Y), units for offsets. Key times rise strictly. "length" defaults to the last
// key's time and may not be shorter; "loop" defaults to true. A looping clip
// interpolates from its last key back to its first across the end of the loop.
// Neighbouring keys should differ by less than 180 degrees: slerp takes the short way.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/animation/RigPose.h"

namespace engine {

class AnimationClip {
 public:
  struct RotationKey {
    float time = 0.0f;  // seconds
    glm::quat value{1.0f, 0.0f, 0.0f, 0.0f};
  };
  struct OffsetKey {
    float time = 0.0f;  // seconds
    glm::vec3 value{0.0f};
  };
  struct BoneTrack {
    std::vector<RotationKey> rotations;  // sorted by time; empty = rest rotation
    std::vector<OffsetKey> offsets;      // sorted by time; empty = no offset
  };

  AnimationClip(std::string name, float length, bool loop);

  // Parses an authored clip. On a data error logs it, naming `path` and the field,
  // fills `error` when given, and returns null.
  static std::shared_ptr<const AnimationClip> FromJson(const nlohmann::json& document, std::string_view path,
                                                       std::string* error = nullptr);

  // Replaces the track of `bone`; asserts the bone exists and the keys are sorted
  // and lie within the clip's length.
  void SetTrack(int bone, BoneTrack track);

  const std::string& Name() const { return _name; }
  float Length() const { return _length; }
  bool IsLooping() const { return _loop; }
  const BoneTrack& Track(int bone) const;

  // The pose at `time` seconds: a looping clip wraps the time (negative times too),
  // a clip played once clamps it to [0, Length]. Bones without keys stay at rest.
  // The last pose sampled is kept: a crowd moving in step samples each clip at one
  // time, and every member after the first copies it.
  RigPose Sample(float time) const;
  void Sample(float time, RigPose& out) const;

 private:
  std::string _name;
  float _length = 0.0f;  // seconds, >= the last key's time
  bool _loop = true;
  std::array<BoneTrack, HumanoidRig::BoneCount> _tracks;
  // The last sample: its time within the clip, bit for bit, and its pose.
  mutable bool _sampled = false;
  mutable uint32_t _sampledAt = 0;
  mutable RigPose _sample{};
};

}  // namespace engine
