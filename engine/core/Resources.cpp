/*
 * Turns resource paths into files under the content folders and reads their JSON. A lookup first
 * rejects paths that could climb out, then tries each root and extension, and checks the real
 * location of what it finds. The file goes either to a registered loader or through ReadData into
 * a reflectable type, and the store's templates cache the result. Bad paths and unreadable or
 * malformed files surface as ContentError, while a missing resource is just an empty path from
 * FindFile.
 */
#include "engine/core/Resources.h"

#include <algorithm>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/Template.h"
#include "engine/platform/AtomicFile.h"

namespace engine {

namespace {

// Authored files are tens of kilobytes; these bounds only keep a broken or hostile
// file from exhausting memory or the stack of the loaders that walk it.
constexpr size_t MaxContentFileBytes = 16u << 20;
constexpr int MaxJsonDepth = 128;

namespace fs = std::filesystem;

// Whether `file`, with every symlink followed, still lies inside `root`.
bool StaysInside(const fs::path& root, const fs::path& file) {
  std::error_code ec;
  const fs::path realRoot = fs::weakly_canonical(root, ec);
  if (ec) return false;
  const fs::path realFile = fs::weakly_canonical(file, ec);
  if (ec) return false;
  // Compares whole path components, not characters: for root /data/content, the file
  // /data/content2/a stops at "content2" before the root is used up, so it counts as outside.
  auto [rootEnd, fileAt] = std::mismatch(realRoot.begin(), realRoot.end(), realFile.begin(), realFile.end());
  return rootEnd == realRoot.end();
}

bool ClimbsOut(const std::string& path) {
  if (path.empty()) return true;
  const fs::path p(path);
  if (p.is_absolute() || p.has_root_name()) return true;
  // Refuses ".." anywhere, even in "a/../b", which would end up inside.
  for (const fs::path& part : p)
    if (part == "..") return true;
  return false;
}

}  // namespace

nlohmann::json ReadJsonFile(const std::filesystem::path& file) {
  engine::FileRead read = engine::ReadWholeFile(file, MaxContentFileBytes);
  if (read.status == ReadStatus::Missing) throw ContentError(file.string() + ": cannot be read (missing)");
  if (read.status != ReadStatus::Ok) throw ContentError(file.string() + ": cannot be read (" + read.error + ")");
  // Parse errors and numbers past the range of a double (1e999) alike name the file.
  auto depthLimit = [&file](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
    // Runs while parsing, so an overly deep file is dropped before its whole tree is built; depth
    // 128 passes and 129 throws.
    if (depth > MaxJsonDepth)
      throw ContentError(file.string() + ": nested deeper than " + std::to_string(MaxJsonDepth) + " levels");
    return true;
  };
  try {
    return nlohmann::json::parse(read.bytes, depthLimit);
  } catch (const nlohmann::json::exception& e) {
    throw ContentError(file.string() + ": not valid JSON (" + e.what() + ")");
  }
}

std::filesystem::path ResourceStore::FindFile(const std::string& path,
                                              const std::vector<std::string>& extensions) const {
  // Paths are relative to the content folders and stay inside them, symlinks included.
  if (ClimbsOut(path)) throw ContentError("resource '" + path + "': not a path inside the content folders");
  // Root order outranks extension order: with extensions .x and .y, a .y file in the first root
  // wins over a .x file in the second.
  for (const auto& root : _roots)
    for (const auto& ext : extensions) {
      std::filesystem::path candidate = root / (path + ext);
      std::error_code ec;
      // Examines the link itself rather than its target, so a dangling link is not skipped here
      // but goes on to the checks below.
      if (!std::filesystem::exists(std::filesystem::symlink_status(candidate, ec))) continue;
      if (!StaysInside(root, candidate))
        throw ContentError(candidate.string() + ": refused, it leads out of the content folder " + root.string());
      if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
    }
  return {};
}

void ResourceStore::ReadData(const std::filesystem::path& file, const std::string& path,
                             const std::function<void(FieldVisitor&)>& reflect) {
  nlohmann::json j = ReadJsonFile(file);
  LoadContext ctx(*this, file.string());
  FieldVisitor v(j, ctx, nullptr, "data asset '" + path + "'");
  reflect(v);
  // Must follow reflect, since only then have the declared fields been visited and the leftovers
  // can be told apart.
  v.CheckUnknown();
}

std::vector<std::string> ResourceStore::ListFolder(const std::string& folder,
                                                   const std::vector<std::string>& extensions) const {
  // The set both sorts and merges: a name present in two roots, or under two extensions, is listed
  // once, and loading it later picks the file by FindFile's order.
  std::set<std::string> found;
  if (ClimbsOut(folder)) throw ContentError("resource folder '" + folder + "': not a path inside the content folders");
  for (const auto& root : _roots) {
    std::error_code ec;
    std::filesystem::path dir = root / folder;
    // A root without this folder is passed over, so a folder found nowhere gives an empty list,
    // not an error.
    if (!std::filesystem::is_directory(dir, ec)) continue;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
      if (!entry.is_regular_file()) continue;
      std::string ext = entry.path().extension().string();
      if (std::find(extensions.begin(), extensions.end(), ext) == extensions.end()) continue;
      // Only the last extension is cut, so "a.b.json" becomes "a.b", and FindFile gets the same
      // file back by appending ".json".
      found.insert(folder + "/" + entry.path().stem().string());
    }
  }
  return {found.begin(), found.end()};
}

namespace Resources {
ResourceStore& Store() { return Engine::Current().Resources(); }
}  // namespace Resources

void RegisterCoreLoaders(ResourceStore& store) {
  store.RegisterLoader<Template>({".json"}, [](const std::filesystem::path& file, const std::string& path) {
    return std::make_shared<Template>(ReadJsonFile(file), path);
  });
}

}  // namespace engine
