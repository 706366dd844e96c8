/*
 * Reads keyframed bone motions from JSON and samples them into poses. FromJson turns a document
 * into a finished clip: each key list is checked as it is read, any problem is thrown as an
 * exception, and a single catch turns that into a log line and a null result. Sample first brings
 * the time into the clip, then interpolates each bone's rotation and offset keys separately.
 * Sampling divides by the gaps between key times, so it relies on the non-empty, strictly rising
 * lists that the reading code enforces and SetTrack asserts. The last pose is kept in mutable
 * members that SetTrack invalidates.
 */
#include "engine/animation/AnimationClip.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <stdexcept>

#include <spdlog/spdlog.h>
#include <nlohmann/json.hpp>

#include "engine/animation/AnimationDataError.h"

namespace engine {

namespace {

// An empty list passes, since a bone without keys is valid. The comparisons are written negated so
// that a NaN time, for which every comparison is false, is rejected too.
template <typename Key>
bool KeysSorted(const std::vector<Key>& keys, float length) {
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (!(keys[i].time >= 0.0f && keys[i].time <= length)) return false;
    if (i > 0 && !(keys[i].time > keys[i - 1].time)) return false;
  }
  return true;
}

// Interpolates a key list at `t` (already wrapped or clamped into [0, length]).
template <typename Key, typename Mix>
auto SampleKeys(const std::vector<Key>& keys, float t, float length, bool loop, Mix mix)
    -> decltype(keys.front().value) {
  const Key& first = keys.front();
  const Key& last = keys.back();
  if (keys.size() == 1) return first.value;
  if (t <= first.time || t >= last.time) {
    if (!loop) return t <= first.time ? first.value : last.value;
    // Across the loop's seam: from the last key to the first key of the next loop.
    float span = first.time + length - last.time;
    // With keys at both 0 and the clip's end there is no seam to cross, and dividing by the span
    // would fail.
    if (span <= 0.0f) return t <= first.time ? first.value : last.value;
    // Time since the last key, counted on past the loop's end when t lies before the first key.
    // With length 1, first key 0.1 and last key 0.8 the span is 0.3: t = 0.9 gives 0.1, a weight
    // of 1/3, and t = 0.05 gives 0.25, a weight of 5/6.
    float since = t >= last.time ? t - last.time : t + length - last.time;
    return mix(last.value, first.value, std::clamp(since / span, 0.0f, 1.0f));
  }
  // Here t lies strictly between the first and last key times, so the search ends neither at
  // begin() nor at end() and both neighbours exist. A t exactly on a key makes that key the
  // previous one, with weight 0.
  auto next = std::upper_bound(keys.begin(), keys.end(), t, [](float time, const Key& key) { return time < key.time; });
  auto previous = next - 1;
  float weight = (t - previous->time) / (next->time - previous->time);
  return mix(previous->value, next->value, weight);
}

// Expects the caller to have checked that the key is an array of four; only the three values after
// the time are read here.
glm::vec3 ReadVec3(const nlohmann::json& key, const std::string& field) {
  // Keys are [time, x, y, z].
  glm::vec3 v;
  for (int i = 0; i < 3; ++i) {
    const auto& n = key[static_cast<std::size_t>(i + 1)];
    if (!n.is_number()) throw AnimationDataError(field + ": expected [time, x, y, z] numbers");
    v[i] = n.get<float>();
    if (!std::isfinite(v[i])) throw AnimationDataError(field + ": not a finite number");
  }
  return v;
}

// The convert function maps the three numbers to the key's value type: Euler degrees to a
// quaternion for rotations, unchanged for offsets.
template <typename Key, typename Convert>
std::vector<Key> ReadKeys(const nlohmann::json& list, const std::string& field, Convert convert) {
  if (!list.is_array() || list.empty()) throw AnimationDataError(field + ": expected a non-empty array of keys");
  std::vector<Key> keys;
  keys.reserve(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    std::string keyField = field + "[" + std::to_string(i) + "]";
    const auto& key = list[i];
    if (!key.is_array() || key.size() != 4 || !key[0].is_number()) {
      throw AnimationDataError(keyField + ": expected [time, x, y, z]");
    }
    float time = key[0].get<float>();
    if (!std::isfinite(time) || time < 0.0f) throw AnimationDataError(keyField + ": time must be >= 0");
    // Equal times are refused as well, because sampling divides by the gap between neighbours.
    // Rising order also makes the last key's time the greatest, which the clip's length is derived
    // from.
    if (!keys.empty() && !(time > keys.back().time)) {
      throw AnimationDataError(keyField + ": key times must rise strictly");
    }
    keys.push_back(Key{time, convert(ReadVec3(key, keyField))});
  }
  return keys;
}

}  // namespace

AnimationClip::AnimationClip(std::string name, float length, bool loop)
    : _name(std::move(name)), _length(length), _loop(loop) {
  assert(std::isfinite(length) && length >= 0.0f && "clip length must be finite and >= 0");
}

std::shared_ptr<const AnimationClip> AnimationClip::FromJson(const nlohmann::json& document, std::string_view path,
                                                             std::string* error) {
  try {
    if (!document.is_object()) throw AnimationDataError("expected an object");
    RequireKnownKeys(document, {"name", "length", "loop", "tracks"}, "");
    std::string name(path);
    // Without a "name" field the last part of the path serves: "Animators/Clips/Run" gives "Run".
    if (auto slash = name.find_last_of('/'); slash != std::string::npos) name = name.substr(slash + 1);
    if (document.contains("name")) {
      if (!document["name"].is_string()) throw AnimationDataError("name: expected a string");
      name = document["name"].get<std::string>();
    }
    bool loop = true;
    if (document.contains("loop")) {
      if (!document["loop"].is_boolean()) throw AnimationDataError("loop: expected true or false");
      loop = document["loop"].get<bool>();
    }
    if (!document.contains("tracks") || !document["tracks"].is_object()) {
      throw AnimationDataError("tracks: expected an object of bone tracks");
    }

    // Bones the document leaves out keep empty tracks.
    std::array<BoneTrack, HumanoidRig::BoneCount> tracks;
    float lastKey = 0.0f;
    for (const auto& [boneName, trackJson] : document["tracks"].items()) {
      std::string field = "tracks." + boneName;
      int bone = HumanoidRig::FindBone(boneName);
      if (bone < 0) throw AnimationDataError(field + ": no bone of that name in the humanoid rig");
      if (!trackJson.is_object()) throw AnimationDataError(field + ": expected an object");
      BoneTrack& track = tracks[static_cast<std::size_t>(bone)];
      for (const auto& [channel, keys] : trackJson.items()) {
        if (channel == "rotation") {
          track.rotations = ReadKeys<RotationKey>(keys, field + ".rotation", EulerDegreesToQuat);
          lastKey = std::max(lastKey, track.rotations.back().time);
        } else if (channel == "offset") {
          track.offsets = ReadKeys<OffsetKey>(keys, field + ".offset", [](glm::vec3 v) { return v; });
          lastKey = std::max(lastKey, track.offsets.back().time);
        } else {
          throw AnimationDataError(field + "." + channel + ": unknown channel (rotation or offset)");
        }
      }
    }

    float length = lastKey;
    if (document.contains("length")) {
      const auto& lengthJson = document["length"];
      if (!lengthJson.is_number()) throw AnimationDataError("length: expected a number of seconds");
      length = lengthJson.get<float>();
      if (!std::isfinite(length) || length < lastKey) {
        throw AnimationDataError("length: must be finite and not shorter than the last key");
      }
    }

    // The tracks are stored directly instead of through SetTrack: ReadKeys has checked their order
    // and the length covers the latest key.
    auto clip = std::make_shared<AnimationClip>(std::move(name), length, loop);
    clip->_tracks = std::move(tracks);
    return clip;
  } catch (const std::exception& e) {
    // Exceptions from the JSON library land here too, not just AnimationDataError.
    std::string message = std::string(path) + ": " + e.what();
    spdlog::error("[animation] clip {}", message);
    if (error) *error = message;
    return nullptr;
  }
}

void AnimationClip::SetTrack(int bone, BoneTrack track) {
  assert(bone >= 0 && bone < HumanoidRig::BoneCount && "bone index out of range");
  assert(KeysSorted(track.rotations, _length) && KeysSorted(track.offsets, _length) &&
         "keys must rise strictly and lie within the clip");
  _tracks[static_cast<std::size_t>(bone)] = std::move(track);
  // The kept pose may come from the replaced track.
  _sampled = false;
}

const AnimationClip::BoneTrack& AnimationClip::Track(int bone) const {
  assert(bone >= 0 && bone < HumanoidRig::BoneCount && "bone index out of range");
  return _tracks[static_cast<std::size_t>(bone)];
}

RigPose AnimationClip::Sample(float time) const {
  RigPose pose;
  Sample(time, pose);
  return pose;
}

// Although const, this writes the kept sample without a lock, so calls on one shared clip must not
// overlap across threads.
void AnimationClip::Sample(float time, RigPose& out) const {
  float t = 0.0f;
  // A clip of zero length or a time that is not finite samples at 0; fmod would give NaN for
  // either.
  if (_length > 0.0f && std::isfinite(time)) {
    if (_loop) {
      t = std::fmod(time, _length);
      // fmod keeps the sign of the time: with length 0.6, a time of -0.1 stays -0.1 and becomes
      // 0.5 here.
      if (t < 0.0f) t += _length;
      if (t >= _length) t = 0.0f;  // -tiny + length rounds up to length
    } else {
      t = std::clamp(time, 0.0f, _length);
    }
  }
  // The pose depends on the time within the clip alone; -0 and +0 are kept apart.
  const uint32_t at = std::bit_cast<uint32_t>(t);
  if (_sampled && at == _sampledAt) {
    out = _sample;
    return;
  }
  // Normalized again so that rounding in slerp does not leave a rotation slightly off unit length.
  auto slerp = [](const glm::quat& a, const glm::quat& b, float w) { return glm::normalize(glm::slerp(a, b, w)); };
  auto lerp = [](const glm::vec3& a, const glm::vec3& b, float w) { return glm::mix(a, b, w); };
  for (std::size_t i = 0; i < _tracks.size(); ++i) {
    const BoneTrack& track = _tracks[i];
    out[i].rotation = track.rotations.empty() ? glm::quat(1.0f, 0.0f, 0.0f, 0.0f)
                                              : SampleKeys(track.rotations, t, _length, _loop, slerp);
    out[i].offset = track.offsets.empty() ? glm::vec3(0.0f) : SampleKeys(track.offsets, t, _length, _loop, lerp);
  }
  _sample = out;
  _sampledAt = at;
  _sampled = true;
}

}  // namespace engine
