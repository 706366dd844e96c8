#pragma once
// The engine context: the scene objects, the frame loop, the clock, the random
// source, sequences, tweens, resources and scenes. One engine is current at a time;
// the static facades (Time, Random, Tweens, Resources, SceneManager) reach it.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/ComponentSet.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/SequenceScheduler.h"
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
      // In its slot before it is filled: the types' lists made again take it in.
      slot = std::make_unique<ComponentSet<T>>();
      Fill(*slot);
    }
    return static_cast<ComponentSet<T>&>(*slot);
  }
  // The first active object with this name.
  GameObject* Find(const std::string& name) const;
  // Every live object, in creation order (entries may be null within a frame).
  const std::vector<std::unique_ptr<GameObject>>& Objects() const { return _objects; }
  size_t ObjectCount() const;
  // Moves on whenever a search of the objects could find what it did not find before
  // (an object made, a component added, an object come active) and with every new
  // engine: a search that missed misses again while this stands still.
  static uint64_t Arrivals() { return s_arrivals; }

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
  SequenceScheduler& Sequences() { return _sequences; }
  ResourceStore& Resources() { return *_resources; }
  SceneManager& Scenes() { return *_scenes; }
  ComponentRegistry& Registry() { return *_registry; }

  // ---- subsystems (the table in Subsystem.h)
  // The running subsystem of type T, or none.
  template <class T>
  T* Get() const {
    return static_cast<T*>(FindSubsystem(typeid(T)));
  }
  // The running subsystem of type T, made first when there is none: with these
  // arguments, after the engine when its constructor takes one, and put in its slot.
  template <class T, class... Args>
  T& Add(Args&&... args) {
    if (T* running = Get<T>()) return *running;
    std::unique_ptr<T> made;
    if constexpr (std::is_constructible_v<T, Engine&, Args...>)
      made = std::make_unique<T>(*this, std::forward<Args>(args)...);
    else
      made = std::make_unique<T>(std::forward<Args>(args)...);
    T& raw = *made;
    Insert(T::kSlot, typeid(T), std::move(made));
    return raw;
  }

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
  Subsystem* FindSubsystem(const std::type_info& type) const;
  void Insert(SubsystemSlot slot, const std::type_info& type, std::unique_ptr<Subsystem> subsystem);
  template <class Step>
  void EachSubsystem(Step&& step);   // in slot order; safe against one added by a step
  void Fill(ComponentSetBase& set);  // a new set takes the components already enabled
  const std::vector<ComponentSetBase*>& SetsOf(Component& c);

  static bool Visited(const Component& c);
  void RunStarts();
  void RunUpdates(bool late);
  void ProcessEndOfFrame();
  void SendDestroyCallbacks(GameObject& go);
  void FreeObject(GameObject* go);
  void Unlist(Component* c);  // a freed component leaves the frame's lists
  // Drops the nulls that freed objects and components left in the lists, when there
  // are any: a frame that freed nothing does not walk them.
  void CloseHoles();

  TimeState _time;
  RandomSource _random;
  TweenManager _tweens;
  SequenceScheduler _sequences{_time};
  std::vector<Transform*> _activationStack;  // SetActiveTree's children, nested walks on top
  std::unique_ptr<ResourceStore> _resources;
  std::unique_ptr<SceneManager> _scenes;
  std::unique_ptr<ComponentRegistry> _registry;
  struct Running {
    SubsystemSlot slot;
    std::type_index type;
    std::unique_ptr<Subsystem> subsystem;
  };
  std::vector<Running> _subsystems;  // by slot

  std::unordered_map<std::type_index, std::unique_ptr<ComponentSetBase>> _sets;  // by member type
  // The sets a component of each concrete type belongs to, listed when the first of
  // the type is registered; `fill` is the Fill that last looked at the type.
  struct TypeSets {
    std::vector<ComponentSetBase*> sets;
    uint64_t fill = 0;
  };
  std::unordered_map<std::type_index, TypeSets> _setsOf;  // by concrete type
  uint64_t _fills = 0;                                    // Fills so far
  std::vector<std::unique_ptr<GameObject>> _objects;      // creation order; null once freed
  std::vector<Component*> _components;                    // creation order; null once freed
  std::vector<GameObject*> _pendingObjects;               // destroy at the end of this frame
  std::vector<Component*> _pendingComponents;
  // The components whose type has the hook (Component::FrameHooks), creation order,
  // null once freed: what the Start, Update and LateUpdate steps walk. One without
  // any of the three never waits for Start, as nothing of it waits on its Start.
  std::vector<Component*> _unstarted;  // and Start not yet run
  std::vector<Component*> _updates;
  std::vector<Component*> _lateUpdates;
  bool _holes = false;  // a freed object or component left a null in the lists above
  struct Delayed {
    std::shared_ptr<LifeToken> life;
    float remaining;
    bool isComponent;
  };
  std::vector<Delayed> _delayed;
  std::filesystem::path _dataPath;
  float _physicsAccumulator = 0;
  int _activeScene = 1;
  bool _quitRequested = false;
  static inline uint64_t s_arrivals = 0;
};

}  // namespace engine
