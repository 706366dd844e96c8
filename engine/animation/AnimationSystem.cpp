#include "engine/animation/AnimationSystem.h"

#include <algorithm>

#include "engine/animation/AnimationAssets.h"
#include "engine/animation/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Resources.h"

namespace engine {

void AnimationSystem::AfterLateUpdate(float scaledDt, float unscaledDt) {
  // Animators enabled while this runs (none should be) wait for the next frame.
  std::size_t count = _animators.size();
  for (std::size_t i = 0; i < count; ++i) {
    Animator* animator = _animators[i].Get();
    if (animator && animator->IsActiveAndEnabled()) animator->Advance(scaledDt, unscaledDt);
  }
  std::erase_if(_animators, [](const Ref<Animator>& a) { return !a; });
}

void AnimationSystem::Add(Animator& animator) {
  for (const auto& a : _animators)
    if (a.Get() == &animator) return;
  _animators.emplace_back(&animator);
}

void AnimationSystem::Remove(const Animator& animator) {
  // Cleared rather than erased: Remove may run from inside AfterLateUpdate's loop.
  for (auto& a : _animators)
    if (a.Get() == &animator) a.Reset();
}

std::size_t AnimationSystem::Count() const {
  return static_cast<std::size_t>(std::count_if(_animators.begin(), _animators.end(), [](auto& a) { return !!a; }));
}

AnimationSystem& InstallAnimation(Engine& engine) {
  if (auto* existing = engine.GetSubsystem<AnimationSystem>()) return *existing;
  RegisterAnimationLoaders(engine.Resources());
  auto* system = engine.AddSubsystem(std::make_unique<AnimationSystem>());
  for (Animator* animator : engine.FindObjectsOfType<Animator>())
    if (animator->IsActiveAndEnabled()) system->Add(*animator);
  return *system;
}

} // namespace engine
