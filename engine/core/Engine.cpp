#include "engine/core/Engine.h"

#include <algorithm>
#include <cassert>
#include <exception>

#include <spdlog/spdlog.h>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Template.h"

namespace engine {

namespace {
Engine* g_current = nullptr;
constexpr double kWaitEpsilon = 1e-6;
constexpr int kMaxPhysicsStepsPerFrame = 8;
// Woken and not yet on its way out.
bool Awake(const Component& c) {
  return c.State() == Component::Lifecycle::Asleep || c.State() == Component::Lifecycle::Enabled;
}
}  // namespace

Engine::Engine()
    : _resources(std::make_unique<ResourceStore>()),
      _scenes(std::make_unique<SceneManager>(*this)),
      _registry(std::make_unique<ComponentRegistry>()) {
  assert(!g_current && "only one engine may be current at a time");
  g_current = this;
  RegisterCoreLoaders(*_resources);
}

Engine::~Engine() {
  // Objects first (their components may still reach the engine), then the rest.
  for (size_t i = 0; i < _objects.size(); ++i) {
    GameObject* go = _objects[i].get();
    if (go && !go->_destroyed && !go->transform().Parent()) SendDestroyCallbacks(*go);
  }
  for (auto& e : _sequences)
    if (e.handle) e.handle.destroy();
  _sequences.clear();
  _tweens.Clear();
  _components.clear();
  _objects.clear();
  _subsystems.clear();
  g_current = nullptr;
}

Engine& Engine::Current() {
  assert(g_current && "no engine is running");
  return *g_current;
}
bool Engine::HasCurrent() { return g_current != nullptr; }

// ---------------------------------------------------------------- objects

GameObject* Engine::CreateGameObject(const std::string& name, Transform* parent) {
  auto go = std::make_unique<GameObject>(*this, name);
  GameObject* raw = go.get();
  raw->_scene = parent ? parent->gameObject()._scene : _activeScene;
  _objects.push_back(std::move(go));
  if (parent) {
    raw->_transform.SetParent(parent, false);
    raw->_activeInHierarchy = parent->gameObject().ActiveInHierarchy();
  }
  return raw;
}

GameObject* Engine::Instantiate(const Template& tpl, const glm::vec3& position, const glm::quat& rotation,
                                Transform* parent) {
  return tpl.Instantiate(*this, parent, &position, &rotation);
}

GameObject* Engine::Instantiate(const Template& tpl, Transform* parent) {
  return tpl.Instantiate(*this, parent, nullptr, nullptr);
}

void Engine::Destroy(GameObject* object, float delay) {
  if (!object || object->_destroyed) return;
  if (delay > 0) {
    _delayed.push_back({object->Life(), delay, false});
    return;
  }
  if (object->_pendingDestroy) return;
  object->_pendingDestroy = true;
  _pendingObjects.push_back(object);
}

void Engine::Destroy(Component* component, float delay) {
  if (!component || component->_state == Component::Lifecycle::Destroyed) return;
  if (delay > 0) {
    _delayed.push_back({component->Life(), delay, true});
    return;
  }
  _pendingComponents.push_back(component);  // twice is harmless: the second finds it gone
}

void Engine::DestroyImmediate(GameObject* object) {
  if (!object || object->_destroyed) return;
  DestroyNow(*object);
}

void Engine::DontDestroyOnLoad(GameObject* object) {
  if (!object) return;
  Transform& root = *object->transform().Root();
  std::vector<Transform*> stack{&root};
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    t->gameObject()._scene = 0;
    for (Transform* c : t->Children()) stack.push_back(c);
  }
}

GameObject* Engine::Find(const std::string& name) const {
  for (auto& go : _objects)
    if (go && !go->_destroyed && go->ActiveInHierarchy() && go->Name() == name) return go.get();
  return nullptr;
}

size_t Engine::ObjectCount() const {
  size_t n = 0;
  for (auto& go : _objects)
    if (go && !go->_destroyed) ++n;
  return n;
}

void Engine::RegisterComponent(Component* c) { _components.push_back(c); }

void Engine::Deliver(Component& c, bool destroying) {
  using State = Component::Lifecycle;
  if (c._state == State::Destroyed) return;
  auto disable = [&] {
    c._state = State::Asleep;
    for (ComponentSetBase* set : SetsOf(c)) set->Erase(c);
    c.OnDisable();
  };
  if (destroying) {
    if (c._state == State::Enabled) disable();
    const bool awoken = c._state != State::Created;
    c._state = State::Destroyed;
    CancelSequencesOf(c);
    if (awoken) c.OnDestroy();
    return;
  }
  GameObject& go = c.gameObject();
  auto active = [&] { return go._activeInHierarchy && !go._destroyed; };
  if (c._state == State::Created && active()) {
    c._state = State::Asleep;
    c.Awake();
  }
  // Awake may have switched the component or its object off.
  const bool wanted = c._enabled && active() && c._state != State::Destroyed;
  if (c._state == State::Asleep && wanted) {
    c._state = State::Enabled;
    for (ComponentSetBase* set : SetsOf(c)) set->Insert(c);
    c.OnEnable();
  } else if (c._state == State::Enabled && !wanted) {
    disable();
  }
}

void Engine::Fill(ComponentSetBase& set) {
  _setsOf.clear();  // the concrete types' lists are made again with the new set
  for (Component* c : _components)
    if (c && c->_state == Component::Lifecycle::Enabled) set.Insert(*c);
}

const std::vector<ComponentSetBase*>& Engine::SetsOf(Component& c) {
  auto [it, made] = _setsOf.try_emplace(std::type_index(typeid(c)));
  if (made)
    for (auto& [type, set] : _sets)
      if (set && set->Cast(c)) it->second.push_back(set.get());
  return it->second;
}

void Engine::SetActiveTree(GameObject& go, bool active) {
  if (go._activeInHierarchy == active || go._destroyed) return;
  go._activeInHierarchy = active;
  // Callbacks may add components; index, and re-check the object's state each time.
  for (size_t i = 0; i < go._components.size(); ++i) {
    if (active && (!go._activeInHierarchy || go._destroyed)) break;
    Component& c = *go._components[i];
    Deliver(c);
    // Sequences end when their object is deactivated.
    if (!active) CancelSequencesOf(c);
  }
  std::vector<Transform*> children = go.transform().Children();
  for (Transform* child : children) {
    GameObject& cg = child->gameObject();
    if (cg._activeSelf) SetActiveTree(cg, active);
  }
}

void Engine::SendDestroyCallbacks(GameObject& go) {
  if (go._destroyed) return;
  go._destroyed = true;
  for (size_t i = 0; i < go._components.size(); ++i) Deliver(*go._components[i], true);
  std::vector<Transform*> children = go.transform().Children();
  for (Transform* child : children) SendDestroyCallbacks(child->gameObject());
}

void Engine::FreeObject(GameObject* go) {
  std::vector<Transform*> children = go->transform().Children();
  for (Transform* child : children) FreeObject(&child->gameObject());
  if (Transform* parent = go->transform().Parent()) {
    auto& siblings = const_cast<std::vector<Transform*>&>(parent->Children());
    siblings.erase(std::remove(siblings.begin(), siblings.end(), &go->transform()), siblings.end());
  }
  for (auto& c : go->_components) {
    auto it = std::find(_components.begin(), _components.end(), c.get());
    if (it != _components.end()) *it = nullptr;
  }
  for (auto& slot : _objects)
    if (slot.get() == go) {
      slot.reset();
      break;
    }
}

void Engine::DestroyNow(GameObject& go) {
  SendDestroyCallbacks(go);
  FreeObject(&go);
}

void Engine::DestroyAllInScene(int sceneHandle) {
  std::vector<GameObject*> roots;
  for (auto& go : _objects)
    if (go && !go->transform().Parent() && go->_scene != 0 && (sceneHandle < 0 || go->_scene == sceneHandle))
      roots.push_back(go.get());
  for (GameObject* go : roots) SendDestroyCallbacks(*go);
  for (GameObject* go : roots) FreeObject(go);
  _objects.erase(std::remove(_objects.begin(), _objects.end(), nullptr), _objects.end());
  _components.erase(std::remove(_components.begin(), _components.end(), nullptr), _components.end());
}

// ---------------------------------------------------------------- frame

void Engine::RunFrame(float realDt) {
  Tick(realDt);
  Draw();
}

void Engine::Tick(float realDt) {
  // 1. Time
  float unscaled = std::clamp(realDt, 0.f, 1.f / 3.f);
  _time.unscaledDeltaTime = unscaled;
  _time.deltaTime = unscaled * _time.timeScale;
  _time.time += _time.deltaTime;
  _time.unscaledTime += unscaled;
  _time.realtimeSinceStartup += unscaled;
  ++_time.frameCount;

  // 2. Input
  for (auto& s : _subsystems) s->BeginFrame();
  // 3. Scene switch
  _scenes->ProcessPending();
  // 4. Start
  RunStarts();
  // 5. Physics, in game time
  _physicsAccumulator += _time.deltaTime;
  int steps = 0;
  while (_physicsAccumulator + kWaitEpsilon >= _time.fixedDeltaTime && _time.deltaTime > 0) {
    _physicsAccumulator -= _time.fixedDeltaTime;
    for (auto& s : _subsystems) s->FixedStep(_time.fixedDeltaTime);
    if (++steps >= kMaxPhysicsStepsPerFrame) {
      _physicsAccumulator = 0;
      break;
    }
  }
  if (_physicsAccumulator < 0) _physicsAccumulator = 0;
  // 6. Update
  RunUpdates(false);
  // 7. Sequences
  ResumeSequences();
  // 8. Tweens and delayed calls
  _tweens.Update(_time.deltaTime, _time.unscaledDeltaTime);
  // 9. Late update
  RunUpdates(true);
  // 10. Animation
  for (auto& s : _subsystems) s->AfterLateUpdate(_time.deltaTime, _time.unscaledDeltaTime);
  // 12. End of frame
  ProcessEndOfFrame();
  for (auto& s : _subsystems) s->EndFrame(_time.unscaledDeltaTime);
}

void Engine::Draw() {
  // 11. Render, once the tick's destructions are done: what is drawn still exists.
  for (auto& s : _subsystems) s->Render();
}

void Engine::RunStarts() {
  // Components created from here on start next frame.
  size_t count = _components.size();
  for (size_t i = 0; i < count; ++i) {
    Component* c = _components[i];
    if (!c || c->_started || !c->IsActiveAndEnabled()) continue;
    c->_started = true;
    c->Start();
  }
}

void Engine::RunUpdates(bool late) {
  size_t count = _components.size();
  for (size_t i = 0; i < count; ++i) {
    Component* c = _components[i];
    if (!c || !c->_started || !c->IsActiveAndEnabled()) continue;
    if (late)
      c->LateUpdate();
    else
      c->Update();
  }
}

void Engine::ProcessEndOfFrame() {
  for (size_t i = 0; i < _delayed.size();) {
    Delayed& d = _delayed[i];
    Object* target = d.life ? d.life->object : nullptr;
    if (!target) {
      _delayed.erase(_delayed.begin() + i);
      continue;
    }
    d.remaining -= _time.deltaTime;
    if (d.remaining <= kWaitEpsilon) {
      bool isComponent = d.isComponent;
      _delayed.erase(_delayed.begin() + i);
      if (isComponent)
        Destroy(static_cast<Component*>(target));
      else
        Destroy(static_cast<GameObject*>(target));
      continue;
    }
    ++i;
  }
  // Destruction callbacks may destroy more; run until nothing is left.
  while (!_pendingObjects.empty() || !_pendingComponents.empty()) {
    std::vector<Component*> comps;
    comps.swap(_pendingComponents);
    std::vector<std::shared_ptr<LifeToken>> compLives;
    for (Component* c : comps) compLives.push_back(c->Life());
    for (size_t k = 0; k < comps.size(); ++k) {
      if (!compLives[k]->object) continue;
      Component* c = comps[k];
      if (c->_state == Component::Lifecycle::Destroyed) continue;
      Deliver(*c, true);
      GameObject& go = c->gameObject();
      auto it = std::find(_components.begin(), _components.end(), c);
      if (it != _components.end()) *it = nullptr;
      auto& list = go._components;
      list.erase(std::remove_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; }), list.end());
    }
    std::vector<GameObject*> objs;
    objs.swap(_pendingObjects);
    std::vector<std::shared_ptr<LifeToken>> lives;
    for (GameObject* go : objs) lives.push_back(go->Life());
    for (size_t k = 0; k < objs.size(); ++k)
      if (lives[k]->object) SendDestroyCallbacks(*objs[k]);
    for (size_t k = 0; k < objs.size(); ++k)
      if (lives[k]->object) FreeObject(objs[k]);
  }
  _objects.erase(std::remove(_objects.begin(), _objects.end(), nullptr), _objects.end());
  _components.erase(std::remove(_components.begin(), _components.end(), nullptr), _components.end());
}

void Engine::SendApplicationPause(bool paused) {
  for (size_t i = 0; i < _components.size(); ++i) {
    Component* c = _components[i];
    if (c && Awake(*c)) c->OnApplicationPause(paused);
  }
}

void Engine::SendApplicationQuit() {
  for (size_t i = 0; i < _components.size(); ++i) {
    Component* c = _components[i];
    if (c && Awake(*c)) c->OnApplicationQuit();
  }
}

// ---------------------------------------------------------------- sequences

SequenceHandle Engine::StartSequence(Component& owner, Sequence sequence) {
  Sequence::Handle h = sequence.Release();
  if (!h) return {};
  uint64_t id = _nextSequenceId++;
  _sequences.push_back({h, &owner, owner.Life(), id, _time.frameCount});
  ResumeEntry(_sequences.size() - 1);
  return {id};
}

void Engine::ResumeEntry(size_t index) {
  Sequence::Handle h = _sequences[index].handle;
  uint64_t id = _sequences[index].id;
  _sequences[index].running = true;
  h.resume();
  // The vector may have grown while the sequence ran; find the entry again.
  auto it = std::find_if(_sequences.begin(), _sequences.end(), [id](auto& e) { return e.id == id; });
  if (it == _sequences.end()) return;
  it->running = false;
  it->frameWaited = _time.frameCount;
  if (h.done() || it->cancelled) {
    // An exception that escaped the sequence is rethrown once the coroutine is gone.
    std::exception_ptr error = h.done() ? h.promise().error : nullptr;
    h.destroy();
    it->handle = {};
    if (error) std::rethrow_exception(error);
  }
}

void Engine::ResumeSequences() {
  size_t count = _sequences.size();
  for (size_t i = 0; i < count; ++i) {
    SequenceEntry& e = _sequences[i];
    if (!e.handle) continue;
    if (e.cancelled || !e.ownerLife->object || e.owner->_state == Component::Lifecycle::Destroyed) {
      e.handle.destroy();
      e.handle = {};
      continue;
    }
    if (e.frameWaited == _time.frameCount) continue;  // began waiting this frame
    SequenceWait& w = e.handle.promise().wait;
    bool ready = false;
    switch (w.kind) {
      case SequenceWait::Kind::NextFrame: ready = true; break;
      case SequenceWait::Kind::GameSeconds:
        w.elapsed += _time.deltaTime;
        ready = w.elapsed + kWaitEpsilon >= w.duration;
        break;
      case SequenceWait::Kind::RealSeconds:
        w.elapsed += _time.unscaledDeltaTime;
        ready = w.elapsed + kWaitEpsilon >= w.duration;
        break;
      case SequenceWait::Kind::Until: ready = !w.until || w.until(); break;
    }
    if (ready) ResumeEntry(i);
  }
  _sequences.erase(std::remove_if(_sequences.begin(), _sequences.end(), [](auto& e) { return !e.handle; }),
                   _sequences.end());
}

void Engine::CancelSequence(uint64_t id) {
  for (auto& e : _sequences)
    if (e.id == id && e.handle) {
      if (e.running) {
        e.cancelled = true;
      } else {
        e.handle.destroy();
        e.handle = {};
      }
    }
}

void Engine::CancelSequencesOf(const Component& owner) {
  for (auto& e : _sequences)
    if (e.owner == &owner && e.handle) {
      if (e.running) {
        e.cancelled = true;
      } else {
        e.handle.destroy();
        e.handle = {};
      }
    }
}

bool Engine::IsSequenceRunning(uint64_t id) const {
  for (auto& e : _sequences)
    if (e.id == id && e.handle && !e.cancelled) return true;
  return false;
}

// ---------------------------------------------------------------- facades

namespace Time {
float DeltaTime() { return Engine::Current().Clock().deltaTime; }
float UnscaledDeltaTime() { return Engine::Current().Clock().unscaledDeltaTime; }
float TimeScale() { return Engine::Current().Clock().timeScale; }
void SetTimeScale(float scale) { Engine::Current().Clock().timeScale = std::max(0.f, scale); }
double GameTime() { return Engine::Current().Clock().time; }
double UnscaledTime() { return Engine::Current().Clock().unscaledTime; }
double RealtimeSinceStartup() { return Engine::Current().Clock().realtimeSinceStartup; }
int64_t FrameCount() { return Engine::Current().Clock().frameCount; }
int TargetFrameRate() { return Engine::Current().Clock().targetFrameRate; }
void SetTargetFrameRate(int fps) { Engine::Current().Clock().targetFrameRate = fps; }
float FixedDeltaTime() { return Engine::Current().Clock().fixedDeltaTime; }
}  // namespace Time

namespace Random {
float Range(float min, float max) { return Engine::Current().Rng().Range(min, max); }
int Range(int min, int max) { return Engine::Current().Rng().Range(min, max); }
float Value() { return Engine::Current().Rng().Value(); }
}  // namespace Random

}  // namespace engine
