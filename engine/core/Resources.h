#pragma once
// The resource store: assets loaded by path relative to the content folders,
// without extension, and cached. Each asset type has a loader; reflectable data
// types (a Reflect(FieldVisitor&) member) load from JSON without one.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/ContentError.h"

namespace engine {

class FieldVisitor;

template <class T>
concept Reflectable = requires(T t, FieldVisitor& v) {
  t.Reflect(v);
};

class ResourceStore {
 public:
  using LoaderFn = std::function<std::shared_ptr<void>(const std::filesystem::path& file, const std::string& path)>;

  // Content folders, searched in order (authored content, then generated content).
  void SetRoots(std::vector<std::filesystem::path> roots) { _roots = std::move(roots); }
  const std::vector<std::filesystem::path>& Roots() const { return _roots; }

  template <class T>
  void RegisterLoader(std::vector<std::string> extensions,
                      std::function<std::shared_ptr<T>(const std::filesystem::path&, const std::string&)> fn) {
    _loaders[std::type_index(typeid(T))] = {std::move(extensions),
                                            [fn](const std::filesystem::path& f, const std::string& p) {
                                              return std::static_pointer_cast<void>(fn(f, p));
                                            }};
  }

  // Throws ContentError when the resource is missing or malformed.
  template <class T>
  std::shared_ptr<T> Load(const std::string& path) {
    auto r = TryLoad<T>(path);
    if (!r) throw ContentError("resource '" + path + "' not found in the content folders");
    return r;
  }
  // None when missing; still throws ContentError when the file is malformed. A cached
  // resource is found without copying its path, so asking again in play takes nothing
  // from the heap.
  template <class T>
  std::shared_ptr<T> TryLoad(std::string_view pathText) {
    if (auto it = _cache.find(std::make_pair(std::type_index(typeid(T)), pathText)); it != _cache.end())
      return std::static_pointer_cast<T>(it->second);
    const std::string path(pathText);
    auto key = std::make_pair(std::type_index(typeid(T)), path);
    std::shared_ptr<void> loaded;
    if (auto it = _loaders.find(std::type_index(typeid(T))); it != _loaders.end()) {
      auto file = FindFile(path, it->second.extensions);
      if (file.empty()) return nullptr;
      loaded = it->second.fn(file, path);
    } else if constexpr (Reflectable<T> && std::is_default_constructible_v<T>) {
      auto file = FindFile(path, {".json"});
      if (file.empty()) return nullptr;
      auto data = std::make_shared<T>();
      ReadData(file, path, [&data](FieldVisitor& v) { data->Reflect(v); });
      loaded = data;
    } else {
      throw ContentError("no loader for the type of resource '" + path + "'");
    }
    _cache[key] = loaded;
    return std::static_pointer_cast<T>(loaded);
  }
  // Every resource of the type in a folder, by file name order.
  template <class T>
  std::vector<std::shared_ptr<T>> LoadAll(const std::string& folder) {
    std::vector<std::shared_ptr<T>> out;
    std::vector<std::string> exts{".json"};
    if (auto it = _loaders.find(std::type_index(typeid(T))); it != _loaders.end()) exts = it->second.extensions;
    for (const std::string& p : ListFolder(folder, exts))
      if (auto r = TryLoad<T>(p)) out.push_back(r);
    return out;
  }

  // The file for a path with one of the extensions, or empty.
  std::filesystem::path FindFile(const std::string& path, const std::vector<std::string>& extensions) const;
  // Resource paths (without extension) of the files in a folder, sorted, without duplicates.
  std::vector<std::string> ListFolder(const std::string& folder, const std::vector<std::string>& extensions) const;
  void ClearCache() { _cache.clear(); }
  // Drops one cached resource, for an asset used once and big enough to matter: the
  // next load reads its file again. Those already holding it keep their copy.
  template <class T>
  void Forget(const std::string& path) {
    _cache.erase(std::make_pair(std::type_index(typeid(T)), path));
  }

 private:
  // Reads a data asset's JSON file through its Reflect; fails on fields it does not declare.
  void ReadData(const std::filesystem::path& file, const std::string& path,
                const std::function<void(FieldVisitor&)>& reflect);

  struct Loader {
    std::vector<std::string> extensions;
    LoaderFn fn;
  };
  // Orders the cache's keys and finds one by a path given as a view.
  struct KeyLess {
    using is_transparent = void;
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
      if (a.first != b.first) return a.first < b.first;
      return std::string_view(a.second) < std::string_view(b.second);
    }
  };
  std::vector<std::filesystem::path> _roots;
  std::map<std::type_index, Loader> _loaders;
  std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>, KeyLess> _cache;
};

// Reads a whole JSON file; throws ContentError naming the file when it is not valid JSON.
nlohmann::json ReadJsonFile(const std::filesystem::path& file);

namespace Resources {
ResourceStore& Store();
template <class T>
std::shared_ptr<T> Load(const std::string& path) {
  return Store().Load<T>(path);
}
template <class T>
std::vector<std::shared_ptr<T>> LoadAll(const std::string& folder) {
  return Store().LoadAll<T>(folder);
}
}  // namespace Resources

}  // namespace engine
