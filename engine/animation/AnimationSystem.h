#pragma once
// Frame step 10: after LateUpdate, every enabled animator on an active object
// advances (on scaled or unscaled time, its own choice) and poses its bones, in the
// order the animators were made. Install it once per engine.

#include <cstddef>

#include "engine/core/ComponentSet.h"
#include "engine/core/Subsystem.h"

namespace engine {

class Animator;
class Engine;

class AnimationSystem : public Subsystem {
 public:
  static constexpr SubsystemSlot kSlot = SubsystemSlot::Animation;

  // Teaches the engine's store to load animation clips and controllers.
  explicit AnimationSystem(Engine& engine);
  void AfterLateUpdate(float scaledDt, float unscaledDt) override;
  std::size_t Count() const;  // the animators it advances

 private:
  ComponentSet<Animator>& _animators;
};

}  // namespace engine
