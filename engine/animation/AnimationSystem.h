#pragma once
// Frame step 10: after LateUpdate, every enabled animator on an active object
// advances (on scaled or unscaled time, its own choice) and poses its bones, in the
// order the animators were enabled. Install it once per engine, before any scene.

#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Subsystem.h"

namespace engine {

class Animator;
class Engine;

class AnimationSystem : public Subsystem {
 public:
  void AfterLateUpdate(float scaledDt, float unscaledDt) override;

  // Called by Animator when it is enabled and disabled.
  void Add(Animator& animator);
  void Remove(const Animator& animator);
  std::size_t Count() const;

 private:
  std::vector<Ref<Animator>> _animators;  // enabling order; dead entries dropped each frame
};

// Adds the animation system and the store's animation loaders to `engine`, once;
// animators that are already enabled join it.
AnimationSystem& InstallAnimation(Engine& engine);

} // namespace engine
