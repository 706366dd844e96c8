#include "engine/animation/AnimationSystem.h"

#include "engine/animation/AnimationAssets.h"
#include "engine/animation/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Resources.h"

namespace engine {

AnimationSystem::AnimationSystem(Engine& engine) : _animators(engine.Components<Animator>()) {
  RegisterAnimationLoaders(engine.Resources());
}

void AnimationSystem::AfterLateUpdate(float scaledDt, float unscaledDt) {
  // Animators enabled while this runs (none should be) wait for the next frame.
  for (Animator* animator : _animators.Each()) animator->Advance(scaledDt, unscaledDt);
}

std::size_t AnimationSystem::Count() const { return _animators.Size(); }

}  // namespace engine
