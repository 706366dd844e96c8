/*
 * Teaches a ResourceStore to build animation clips and animator controllers from JSON files. Both
 * loaders check the resource path, parse the file and hand the document to the type's FromJson,
 * and a failure in these steps becomes a ContentError. A controller gets its clips from the same
 * store while it is being built.
 */
#include "engine/animation/AnimationAssets.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/animation/AnimationClip.h"
#include "engine/animation/AnimatorController.h"
#include "engine/core/ContentError.h"
#include "engine/core/Resources.h"

namespace engine {

namespace {

// Resource paths come from authored content; one like "../../etc/x" or "/tmp/x"
// must not read a file outside the content folders.
bool IsSafeRelativePath(std::string_view path) {
  // A backslash separates folders on Windows but is an ordinary character elsewhere, so the check
  // by parts below could miss it.
  if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos) return false;
  std::filesystem::path p(path);
  if (p.has_root_path()) return false;
  for (const auto& part : p) {
    // Parts are compared whole: "a/../b" is refused even though it stays inside, while "a..b"
    // passes. A trailing slash yields an empty last part and is refused too.
    if (part == ".." || part == "." || part.empty()) return false;
  }
  return true;
}

void RequireSafe(const std::string& path) {
  if (!IsSafeRelativePath(path)) throw ContentError(path + ": not a resource path inside the content folders");
}

nlohmann::json ReadAuthoredJson(const std::filesystem::path& file, const std::string& path) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw ContentError(path + ": cannot open " + file.string());
  // Authored animation files may carry // comments.
  nlohmann::json document = nlohmann::json::parse(in, nullptr, false, true);
  // The parse runs with exceptions off, so a syntax error arrives as a discarded value.
  if (document.is_discarded()) throw ContentError(path + ": not valid JSON (" + file.string() + ")");
  return document;
}

}  // namespace

void RegisterAnimationLoaders(ResourceStore& store) {
  store.RegisterLoader<AnimationClip>({".json"}, [](const std::filesystem::path& file, const std::string& path) {
    RequireSafe(path);
    std::string error;
    auto clip = AnimationClip::FromJson(ReadAuthoredJson(file, path), path, &error);
    if (!clip) throw ContentError(error);
    return std::const_pointer_cast<AnimationClip>(clip);
  });

  // The loader keeps this address, so the store must not move or be destroyed while the loader can
  // still run.
  ResourceStore* owner = &store;
  store.RegisterLoader<AnimatorController>(
      {".json"}, [owner](const std::filesystem::path& file, const std::string& path) {
        RequireSafe(path);
        auto resolveClip = [owner](std::string_view clipName) -> std::shared_ptr<const AnimationClip> {
          // A refused name gives null instead of throwing, which leaves the response to FromJson.
          std::string name(clipName);
          // A clip is named, not addressed: "Run", never "Sub/Run" or "../Run".
          if (name.find('/') != std::string::npos || !IsSafeRelativePath(name)) return nullptr;
          return owner->TryLoad<AnimationClip>(std::string(kAnimationClipFolder) + "/" + name);
        };
        std::string error;
        auto controller = AnimatorController::FromJson(ReadAuthoredJson(file, path), path, resolveClip, &error);
        if (!controller) throw ContentError(error);
        return std::const_pointer_cast<AnimatorController>(controller);
      });
}

}  // namespace engine
