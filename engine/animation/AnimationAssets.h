#pragma once
// Animator controllers and their clips as assets of the resource store: the
// controller "Animators/Player" is Animators/Player.json in a content folder, and
// the clip a state names ("Run") is Animators/Clips/Run.json. Both are loaded once
// and shared by every character that uses them.

#include <string_view>

namespace engine {

class ResourceStore;

// The folder, relative to a content folder, that holds the clips.
inline constexpr std::string_view kAnimationClipFolder = "Animators/Clips";

// Teaches the store to load AnimatorController and AnimationClip. A malformed file,
// a clip a controller names that is missing, or a path that does not stay inside
// the content folders throws ContentError naming the path and the field.
void RegisterAnimationLoaders(ResourceStore& store);

}  // namespace engine
