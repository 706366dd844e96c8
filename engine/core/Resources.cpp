#include "engine/core/Resources.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/core/Template.h"

namespace engine {

nlohmann::json ReadJsonFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw ContentError(file.string() + ": cannot be read");
  std::stringstream ss;
  ss << in.rdbuf();
  try {
    return nlohmann::json::parse(ss.str());
  } catch (const nlohmann::json::parse_error& e) {
    std::string what = e.what();
    throw ContentError(file.string() + ": not valid JSON (" + what + ")");
  }
}

std::filesystem::path ResourceStore::FindFile(const std::string& path, const std::vector<std::string>& extensions) const {
  // Paths are relative to the content folders and stay inside them.
  if (path.empty() || path.find("..") != std::string::npos || std::filesystem::path(path).is_absolute()) return {};
  for (const auto& root : _roots)
    for (const auto& ext : extensions) {
      std::filesystem::path candidate = root / (path + ext);
      std::error_code ec;
      if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
    }
  return {};
}

std::vector<std::string> ResourceStore::ListFolder(const std::string& folder,
                                                   const std::vector<std::string>& extensions) const {
  std::set<std::string> found;
  if (folder.find("..") != std::string::npos || std::filesystem::path(folder).is_absolute()) return {};
  for (const auto& root : _roots) {
    std::error_code ec;
    std::filesystem::path dir = root / folder;
    if (!std::filesystem::is_directory(dir, ec)) continue;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
      if (!entry.is_regular_file()) continue;
      std::string ext = entry.path().extension().string();
      if (std::find(extensions.begin(), extensions.end(), ext) == extensions.end()) continue;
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
