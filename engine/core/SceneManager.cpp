/*
 * Swaps scenes in two stages: a request stores an index checked against the build order, and
 * ProcessPending later reads that scene's JSON and hands it to Switch. ReadScene runs before
 * Switch destroys anything, so a missing file, or one without an object list, throws while the old
 * scene still stands. LoadBuildSettings has to run first, since an empty build order refuses every
 * index.
 */
#include "engine/core/SceneManager.h"

#include <spdlog/spdlog.h>
#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Resources.h"
#include "engine/core/Template.h"

namespace engine {

SceneManager::SceneManager(Engine& engine) : _engine(engine) {}

// Defined here because deleting _asyncScene needs the complete JSON type, which the header only
// declares.
SceneManager::~SceneManager() = default;

void SceneManager::LoadBuildSettings() {
  auto file = _engine.Resources().FindFile("Scenes/build", {".json"});
  if (file.empty()) throw ContentError("Scenes/build.json: not found in the content folders");
  nlohmann::json j = ReadJsonFile(file);
  if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array() || j["scenes"].empty())
    throw ContentError(file.string() + ": field 'scenes': expected a list of scene names");
  _build.clear();
  for (const auto& s : j["scenes"]) {
    if (!s.is_string()) throw ContentError(file.string() + ": field 'scenes': expected scene names");
    _build.push_back(s.get<std::string>());
  }
}

int SceneManager::BuildIndexOf(const std::string& name) const {
  // A name listed twice gives its first place: in Startup, Game, Startup the name Startup gives 0.
  for (size_t i = 0; i < _build.size(); ++i)
    if (_build[i] == name) return static_cast<int>(i);
  return -1;
}

void SceneManager::LoadScene(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= SceneCount()) {
    spdlog::error("scene {} is not in the build order", buildIndex);
    return;
  }
  // A second request before the next ProcessPending replaces the first; a refused one leaves it
  // standing.
  _pending = buildIndex;
}

void SceneManager::LoadScene(const std::string& name) {
  int index = BuildIndexOf(name);
  if (index < 0) {
    spdlog::error("scene '{}' is not in the build order", name);
    return;
  }
  _pending = index;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) {
  auto op = std::make_shared<AsyncOperation>();
  if (buildIndex < 0 || buildIndex >= SceneCount()) {
    spdlog::error("scene {} is not in the build order", buildIndex);
    // Returned already done, so a caller polling isDone does not wait for a load that will not
    // come.
    op->isDone = true;
    return op;
  }
  _async = op;
  _asyncIndex = buildIndex;
  // ProcessPending reads a file only when this is null, so a scene held for an earlier request
  // would otherwise be activated under the new index.
  _asyncScene.reset();
  return op;
}

nlohmann::json SceneManager::ReadScene(int buildIndex) {
  const std::string path = "Scenes/" + _build[buildIndex];
  auto file = _engine.Resources().FindFile(path, {".json"});
  if (file.empty()) throw ContentError(path + ".json: not found in the content folders");
  nlohmann::json j = ReadJsonFile(file);
  if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array())
    throw ContentError(file.string() + ": field 'objects': expected a list of objects");
  return j;
}

void SceneManager::LoadSceneNow(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= SceneCount()) throw ContentError("scene index out of the build order");
  Switch(buildIndex, ReadScene(buildIndex));
}

void SceneManager::ProcessPending() {
  if (_pending) {
    int index = *_pending;
    // Cleared before the switch, so a LoadScene made by an object as it wakes is kept for the next
    // call.
    _pending.reset();
    // A plain load wins over a background one that was still held back.
    _async.reset();
    Switch(index, ReadScene(index));
    return;
  }
  if (_async) {
    if (!_asyncScene) {
      _asyncScene = std::make_unique<nlohmann::json>(ReadScene(_asyncIndex));
      _async->progress = 0.9f;
    }
    if (_async->allowSceneActivation) {
      // Objects woken by Switch may call LoadSceneAsync and overwrite these members, so the
      // operation and the JSON move to locals first.
      auto op = _async;
      auto scene = std::move(_asyncScene);
      _async.reset();
      Switch(_asyncIndex, *scene);
      op->progress = 1.f;
      op->isDone = true;
    }
  }
}

void SceneManager::Switch(int buildIndex, const nlohmann::json& scene) {
  _engine.DestroyAllInScene(-1);
  ++_loadCount;
  // The first load gives handle 2, the next 3, which keeps them clear of the 0 set by
  // DontDestroyOnLoad.
  _engine.SetActiveSceneHandle(_loadCount + 1);
  _activeIndex = buildIndex;
  _activeName = _build[buildIndex];
  LoadContext ctx(_engine.Resources(), "Scenes/" + _activeName);
  std::vector<GameObject*> roots;
  for (const auto& def : scene["objects"]) roots.push_back(Template::Build(_engine, def, nullptr, ctx, ""));
  // References may cross from one root to another, so they are resolved once all roots exist.
  ctx.roots = roots;
  ctx.ResolveRefs();
  // A waking object may destroy a root that comes later; the held tokens show that without
  // touching the dead pointer.
  std::vector<std::shared_ptr<LifeToken>> lives;
  for (GameObject* r : roots) lives.push_back(r->Life());
  for (size_t i = 0; i < roots.size(); ++i)
    if (lives[i]->object) roots[i]->_wakeForLoader();
}

// Scene 0 is no scene: its objects outlive every load.
void Engine::DontDestroyOnLoad(GameObject* object) {
  if (!object) return;
  // Starting from the root means that passing a child keeps its parents and siblings as well.
  Transform& root = *object->transform().Root();
  std::vector<Transform*> stack{&root};
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    t->gameObject()._scene = 0;
    for (Transform* c : t->Children()) stack.push_back(c);
  }
}

namespace SceneManagement {
void LoadScene(int buildIndex) { Engine::Current().Scenes().LoadScene(buildIndex); }
void LoadScene(const std::string& name) { Engine::Current().Scenes().LoadScene(name); }
std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex) {
  return Engine::Current().Scenes().LoadSceneAsync(buildIndex);
}
int ActiveSceneBuildIndex() { return Engine::Current().Scenes().ActiveSceneBuildIndex(); }
const std::string& ActiveSceneName() { return Engine::Current().Scenes().ActiveSceneName(); }
}  // namespace SceneManagement

}  // namespace engine
