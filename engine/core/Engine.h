#pragma once
// The engine context: the scene objects, the frame loop, the clock, the random
// source, sequences, tweens, resources and scenes. One engine is current at a time;
// the static facades (Time, Random, Tweens, Resources, SceneManager) reach it.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/ComponentSet.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Sequence.h"
#include "engine/core/Subsystem.h"
#include "engine/core/Time.h"
#include "engine/core/Tween.h"

namespace engine {

class ResourceStore;
class SceneManager;
class ComponentRegistry;
class Template;

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& Current();
  static bool HasCurrent();

  // ---- objects
  GameObject* CreateGameObject(const std::string& name, Transform* parent = nullptr);
  // Creates a copy of a template; Awake and OnEnable run before it returns.
  GameObject* Instantiate(const Template& tpl, const glm::vec3& position, const glm::quat& rotation,
                          Transform* parent = nullptr);
  GameObject* Instantiate(const Template& tpl, Transform* parent = nullptr);
  // Destroyed at the end of this frame, or after `delay` seconds of game time.
  void Destroy(GameObject* object, float delay = 0.f);
  void Destroy(Component* component, float delay = 0.f);
  // Gone now, with its callbacks; for scene switches and tests.
  void DestroyImmediate(GameObject* object);
  void DontDestroyOnLoad(GameObject* object);

  // Searches the active objects of every loaded scene, persistent ones included: a
  // walk over every object, for set-up and tests; a frame walks Components<T>().
  template <class T>
  T* FindObjectOfType() const {
    for (auto& go : _objects)
      if (go && !go->_destroyed && go->ActiveInHierarchy())
        if (auto* t = go->GetComponent<T>()) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType() const {
    std::vector<T*> out;
    for (auto& go : _objects)
      if (go && !go->_destroyed && go->ActiveInHierarchy()) go->GetComponents(out);
    return out;
  }
  // The enabled components of type T on active objects, in creation order; kept as
  // components are enabled and disabled, so walking one costs only its members.
  template <class T>
  ComponentSet<T>& Components() {
    std::unique_ptr<ComponentSetBase>& slot = _sets[std::type_index(typeid(T))];
    if (!slot) {
      auto set = std::make_unique<ComponentSet<T>>();
      Fill(*set);
      slot = std::move(set);
    }
    return static_cast<ComponentSet<T>&>(*slot);
  }
  // The first active object with this name.
  GameObject* Find(const std::string& name) const;
  // Every live object, in creation order (entries may be null within a frame).
  const std::vector<std::unique_ptr<GameObject>>& Objects() const { return _objects; }
  size_t ObjectCount() const;

  // ---- frame
  // One tick and its drawing: what a headless run (and a test) calls every frame.
  void RunFrame(float realDt);
  // One game tick of `realDt` seconds of real time: every step of the frame but the
  // drawing. A drawn frame of the windowed game runs a few and draws the last.
  void Tick(float realDt);
  // Draws the last tick (the subsystems' Render step).
  void Draw();
  void SendApplicationPause(bool paused);
  void SendApplicationQuit();
  bool QuitRequested() const { return _quitRequested; }
  void RequestQuit() { _quitRequested = true; }

  // The folder every file of the game is written under (the data folder).
  const std::filesystem::path& DataPath() const { return _dataPath; }
  void SetDataPath(std::filesystem::path path) { _dataPath = std::move(path); }

  TimeState& Clock() { return _time; }
  RandomSource& Rng() { return _random; }
  TweenManager& Tweens() { return _tweens; }
  ResourceStore& Resources() { return *_resources; }
  SceneManager& Scenes() { return *_scenes; }
  ComponentRegistry& Registry() { return *_registry; }

  // ---- subsystems
  template <class T>
  T* AddSubsystem(std::unique_ptr<T> s) {
    T* raw = s.get();
    _subsystemIndex[std::type_index(typeid(T))] = raw;
    _subsystems.push_back(std::move(s));
    return raw;
  }
  template <class T>
  T* GetSubsystem() const {
    auto it = _subsystemIndex.find(std::type_index(typeid(T)));
    return it == _subsystemIndex.end() ? nullptr : static_cast<T*>(it->second);
  }

  // ---- sequences (used by Component)
  SequenceHandle StartSequence(Component& owner, Sequence sequence);
  void CancelSequence(uint64_t id);
  void CancelSequencesOf(const Component& owner);
  bool IsSequenceRunning(uint64_t id) const;

  int ActiveSceneHandle() const { return _activeScene; }

 private:
  friend class Component;
  friend class GameObject;
  friend class SceneManager;

  // The lifecycle: brings a component to the state its switch and its object ask for,
  // delivering Awake, OnEnable and OnDisable as they fall due, or, `destroying`, takes
  // it out with OnDisable and OnDestroy. Every path that creates, activates,
  // deactivates, enables, disables or destroys comes through here.
  void Deliver(Component& c, bool destroying = false);
  void RegisterComponent(Component* c);
  void SetActiveTree(GameObject& go, bool becameActive);
  void SetActiveSceneHandle(int handle) { _activeScene = handle; }
  void DestroyAllInScene(int sceneHandle);  // every object not persistent, immediately
  void Fill(ComponentSetBase& set);  // a new set takes the components already enabled
  const std::vector<ComponentSetBase*>& SetsOf(Component& c);

  struct SequenceEntry {
    Sequence::Handle handle;
    Component* owner;
    std::shared_ptr<LifeToken> ownerLife;
    uint64_t id;
    int64_t frameWaited;  // frame in which the current wait began
    bool cancelled = false;
    bool running = false;
  };
  void ResumeSequences();
  void ResumeEntry(size_t index);
  void RunStarts();
  void RunUpdates(bool late);
  void ProcessEndOfFrame();
  void DestroyNow(GameObject& go);
  void SendDestroyCallbacks(GameObject& go);
  void FreeObject(GameObject* go);

  TimeState _time;
  RandomSource _random;
  TweenManager _tweens;
  std::unique_ptr<ResourceStore> _resources;
  std::unique_ptr<SceneManager> _scenes;
  std::unique_ptr<ComponentRegistry> _registry;
  std::vector<std::unique_ptr<Subsystem>> _subsystems;
  std::unordered_map<std::type_index, Subsystem*> _subsystemIndex;

  std::unordered_map<std::type_index, std::unique_ptr<ComponentSetBase>> _sets;  // by member type
  std::unordered_map<std::type_index, std::vector<ComponentSetBase*>> _setsOf;   // by concrete type
  std::vector<std::unique_ptr<GameObject>> _objects;     // creation order; null once freed
  std::vector<Component*> _components;                   // creation order; null once freed
  std::vector<GameObject*> _pendingObjects;              // destroy at the end of this frame
  std::vector<Component*> _pendingComponents;
  struct Delayed {
    std::shared_ptr<LifeToken> life;
    float remaining;
    bool isComponent;
  };
  std::vector<Delayed> _delayed;
  std::vector<SequenceEntry> _sequences;
  uint64_t _nextSequenceId = 1;
  std::filesystem::path _dataPath;
  float _physicsAccumulator = 0;
  int _activeScene = 1;
  bool _quitRequested = false;
};

}  // namespace engine
