#pragma once
// The animator of a character: runs an animator controller asset (parameters,
// states, transitions, a blend on a float) and poses the rig's bones, the child
// objects named as in HumanoidRig ("Hips", "Spine", "UpperArm.L", ...), nested as the
// rig nests them. The AnimationSystem advances every enabled animator once a frame,
// after LateUpdate, on scaled or unscaled time as UpdateMode says; switched off, an
// animator holds its last pose.
//
// Authored as {"type": "Animator", "controller": {"asset": "Animators/Player"},
//              "speed": 1, "updateMode": "Normal" | "UnscaledTime", "randomStart": false}.
// With "randomStart" the first state begins at a random point of its clip, so a
// crowd of the same character does not idle in lockstep.

#include <array>
#include <memory>
#include <optional>
#include <string_view>

#include "engine/animation/AnimatorInstance.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace engine {

class AnimatorController;
class FieldVisitor;

class Animator : public Component {
  ENGINE_COMPONENT(Animator)
 public:
  void Reflect(FieldVisitor& v) override;

  // Gives the animator its controller (code-built characters); starts afresh in the
  // controller's default state.
  void SetController(std::shared_ptr<AnimatorController> controller);
  bool HasController() const { return _controller != nullptr; }

  // Parameters and states, as AnimatorInstance has them. Without a controller they
  // do nothing and read as 0 / false.
  void SetFloat(std::string_view name, float value);
  void SetFloat(int hash, float value);
  float GetFloat(std::string_view name);
  void SetBool(std::string_view name, bool value);
  void SetBool(int hash, bool value);
  bool GetBool(std::string_view name);
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  void Play(std::string_view stateName, int layer = 0, float normalizedTime = 0.0f);

  // Playback multiplier of every state; 1 by default.
  float Speed() const { return _speed; }
  void SetSpeed(float speed);
  AnimatorUpdateMode UpdateMode() const { return _updateMode; }
  void SetUpdateMode(AnimatorUpdateMode mode);

  // The running state machine, or none without a controller.
  AnimatorInstance* Instance();

  // Advances by the clock UpdateMode names and writes the pose onto the bones.
  void Advance(float scaledDt, float unscaledDt);
  // Finds the bone objects again (after the hierarchy below was rebuilt).
  void RebindBones();
  // The bone object posed for a rig bone, or none when the character lacks it.
  Transform* Bone(int bone) const { return _bones[static_cast<std::size_t>(bone)].Get(); }

 protected:
  void Awake() override;

 private:
  void ApplyPose();

  std::shared_ptr<AnimatorController> _controller;  // shared asset
  float _speed = 1.0f;
  AnimatorUpdateMode _updateMode = AnimatorUpdateMode::Normal;
  bool _randomStart = false;
  std::optional<AnimatorInstance> _instance;
  std::array<Ref<Transform>, HumanoidRig::BoneCount> _bones;
  bool _bonesBound = false;
  bool _warnedNoController = false;
  RigPose _pose{};
};

// Content names of the update modes ("Normal", "UnscaledTime").
bool TryParseEnum(std::string_view name, AnimatorUpdateMode& out);

class ComponentRegistry;
void RegisterAnimationComponents(ComponentRegistry& registry);

}  // namespace engine
