#pragma once
// Scenes in build order (content/Scenes/build.json: {"scenes": ["Startup", "Game"]}).
// A load replaces the scene at the next frame's scene step: every object that is not
// persistent is destroyed, then the new scene's objects are created and woken in
// scene order, and they start in that same frame.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace engine {

class Engine;

// A background load. Progress stops at 0.9 while activation is held back.
struct AsyncOperation {
  float progress = 0;
  bool allowSceneActivation = true;
  bool isDone = false;
};

class SceneManager {
 public:
  explicit SceneManager(Engine& engine);
  ~SceneManager();

  // Reads the build order; throws ContentError when it is missing or malformed.
  void LoadBuildSettings();
  int SceneCount() const { return static_cast<int>(_build.size()); }
  const std::vector<std::string>& BuildOrder() const { return _build; }
  int BuildIndexOf(const std::string& name) const;

  void LoadScene(int buildIndex);
  void LoadScene(const std::string& name);
  std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
  // Replaces the scene now (start-up and tests).
  void LoadSceneNow(int buildIndex);

  int ActiveSceneBuildIndex() const { return _activeIndex; }
  const std::string& ActiveSceneName() const { return _activeName; }
  int LoadCount() const { return _loadCount; }
  // The next frame's scene step replaces the scene (a load is requested, or a
  // background load is allowed to finish).
  bool SwitchDue() const { return _pending.has_value() || (_async && _async->allowSceneActivation); }

  // Frame step 3.
  void ProcessPending();

 private:
  void Switch(int buildIndex, const nlohmann::json& scene);
  nlohmann::json ReadScene(int buildIndex);

  Engine& _engine;
  std::vector<std::string> _build;
  int _activeIndex = -1;
  std::string _activeName;
  int _loadCount = 0;
  std::optional<int> _pending;
  std::shared_ptr<AsyncOperation> _async;
  int _asyncIndex = -1;
  std::unique_ptr<nlohmann::json> _asyncScene;
};

namespace SceneManagement {
void LoadScene(int buildIndex);
void LoadScene(const std::string& name);
std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
int ActiveSceneBuildIndex();
const std::string& ActiveSceneName();
}  // namespace SceneManagement

}  // namespace engine
