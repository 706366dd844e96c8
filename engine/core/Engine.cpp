#include "engine/core/Engine.h"

#include <algorithm>
#include <cassert>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Template.h"

namespace engine {

namespace {
Engine* g_current = nullptr;
// Slack for rounding in summed times, so a delay or physics step that falls short by a hair still
// counts as due.
constexpr double kWaitEpsilon = 1e-6;
constexpr int kMaxPhysicsStepsPerFrame = 8;
}  // namespace

Engine::Engine()
    : _resources(std::make_unique<ResourceStore>()),
      _scenes(std::make_unique<SceneManager>(*this)),
      _registry(std::make_unique<ComponentRegistry>()) {
  assert(!g_current && "only one engine may be current at a time");
  g_current = this;
  ++s_arrivals;
  RegisterCoreLoaders(*_resources);
}

Engine::~Engine() {
  // Objects first (their components may still reach the engine), then the rest.
  for (size_t i = 0; i < _objects.size(); ++i) {
    // Walked by index, since a callback may create objects and grow the list. Only roots are
    // called here; children are left to their root's call.
    GameObject* go = _objects[i].get();
    if (go && !go->_destroyed && !go->transform().Parent()) SendDestroyCallbacks(*go);
  }
  // Sequences and tweens go while the objects still exist. Subsystems outlive the objects, and
  // g_current is cleared last, so component destructors can still reach both.
  _sequences.Clear();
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
  ++s_arrivals;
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
    // The life token is kept instead of the pointer, so a target freed before its delay runs out
    // is noticed and dropped.
    _delayed.push_back({object->Life(), delay, false});
    return;
  }
  // Queues an object once, however often it is destroyed in a frame; it stays usable until the
  // frame ends.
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
  SendDestroyCallbacks(*object);
  FreeObject(object);
}

GameObject* Engine::Find(const std::string& name) const {
  for (auto& go : _objects)
    if (go && !go->_destroyed && go->ActiveInHierarchy() && go->Name() == name) return go.get();
  return nullptr;
}

size_t Engine::ObjectCount() const {
  return std::count_if(_objects.begin(), _objects.end(), [](auto& go) { return go && !go->_destroyed; });
}

void Engine::FreeObject(GameObject* go) {
  std::vector<Transform*> children = go->transform().Children();
  for (Transform* child : children) FreeObject(&child->gameObject());
  if (Transform* parent = go->transform().Parent()) {
    auto& siblings = const_cast<std::vector<Transform*>&>(parent->Children());
    siblings.erase(std::remove(siblings.begin(), siblings.end(), &go->transform()), siblings.end());
  }
  // A destruction queued for the end of the frame must not outlive what it names:
  // an object destroyed at once, or by a scene switch, may have been queued before.
  if (go->_pendingDestroy) std::erase(_pendingObjects, go);
  for (auto& c : go->_components) {
    Unlist(c.get());
    if (!_pendingComponents.empty()) std::erase(_pendingComponents, c.get());
  }
  for (auto& slot : _objects)
    if (slot.get() == go) {
      slot.reset();
      break;
    }
  _holes = true;
}

void Engine::Unlist(Component* c) {
  for (std::vector<Component*>* list : {&_components, &_unstarted, &_updates, &_lateUpdates})
    if (auto it = std::find(list->begin(), list->end(), c); it != list->end()) *it = nullptr;
  _holes = true;
}

void Engine::DestroyAllInScene(int sceneHandle) {
  std::vector<GameObject*> roots;
  for (auto& go : _objects)
    if (go && !go->transform().Parent() && go->_scene != 0 && (sceneHandle < 0 || go->_scene == sceneHandle))
      roots.push_back(go.get());
  for (GameObject* go : roots) SendDestroyCallbacks(*go);
  for (GameObject* go : roots) FreeObject(go);
  CloseHoles();
}

void Engine::CloseHoles() {
  if (!_holes) return;
  _holes = false;
  _objects.erase(std::remove(_objects.begin(), _objects.end(), nullptr), _objects.end());
  for (std::vector<Component*>* list : {&_components, &_updates, &_lateUpdates})
    list->erase(std::remove(list->begin(), list->end(), nullptr), list->end());
}

// ---------------------------------------------------------------- frame

// Whether a walk of the frame visits the component: the same as IsActiveAndEnabled
// between callbacks, read from the component alone. Every change of its switch, of
// its object's activity or its destruction is delivered before the walk goes on, so
// it is Enabled exactly when it is on and its object is active; the one difference
// is inside a delivery, which no walk of the frame is.
bool Engine::Visited(const Component& c) { return c._state == Component::Lifecycle::Enabled; }

template <class Step>
void Engine::EachSubsystem(Step&& step) {
  for (size_t i = 0; i < _subsystems.size(); ++i) {
    // The subsystem itself stays put when the list grows. If B at index 1 adds one in front of
    // itself, B moves to 2 and the loop below follows it there, so B is not stepped twice; the new
    // one waits for the next pass.
    Subsystem* s = _subsystems[i].subsystem.get();
    step(*s);
    // A subsystem added by the step moves the ones after its slot; go on after this one.
    while (_subsystems[i].subsystem.get() != s) ++i;
  }
}

void Engine::RunFrame(float realDt) {
  Tick(realDt);
  Draw();
}

void Engine::Tick(float realDt) {
  // 1. Time
  float unscaled = std::clamp(realDt, 0.f, 1.f / 3.f);
  // The clamp keeps a long stall from becoming one huge step: 2 seconds of real time count as a
  // third of a second, and a negative time as 0.
  _time.unscaledDeltaTime = unscaled;
  _time.deltaTime = unscaled * _time.timeScale;
  _time.time += _time.deltaTime;
  _time.unscaledTime += unscaled;
  _time.realtimeSinceStartup += unscaled;
  ++_time.frameCount;

  // 2. Input
  EachSubsystem([](Subsystem& s) { s.BeginFrame(); });
  // 3. Scene switch
  _scenes->ProcessPending();
  // 4. Start
  RunStarts();
  // 5. Physics, in game time
  _physicsAccumulator += _time.deltaTime;
  int steps = 0;
  // Whole fixed steps are taken and the rest is carried over: with a step of 0.02 and 0.05
  // accumulated, two run and 0.01 stays. A deltaTime of 0, as when timeScale is 0, runs none.
  while (_physicsAccumulator + kWaitEpsilon >= _time.fixedDeltaTime && _time.deltaTime > 0) {
    _physicsAccumulator -= _time.fixedDeltaTime;
    EachSubsystem([this](Subsystem& s) { s.FixedStep(_time.fixedDeltaTime); });
    if (++steps >= kMaxPhysicsStepsPerFrame) {
      // At the cap the backlog is dropped, so physics falls behind instead of making each
      // following frame longer still.
      _physicsAccumulator = 0;
      break;
    }
  }
  // The slack in the loop test can leave a tiny negative rest.
  if (_physicsAccumulator < 0) _physicsAccumulator = 0;
  // 6. Update
  RunUpdates(false);
  // 7. Sequences
  _sequences.Resume();
  // 8. Tweens and delayed calls
  _tweens.Update(_time.deltaTime, _time.unscaledDeltaTime);
  // 9. Late update
  RunUpdates(true);
  // 10. Animation
  EachSubsystem([this](Subsystem& s) { s.AfterLateUpdate(_time.deltaTime, _time.unscaledDeltaTime); });
  // 12. End of frame
  ProcessEndOfFrame();
  EachSubsystem([this](Subsystem& s) { s.EndFrame(_time.unscaledDeltaTime); });
}

void Engine::Draw() {
  // 11. Render, once the tick's destructions are done: what is drawn still exists.
  EachSubsystem([](Subsystem& s) { s.Render(); });
}

void Engine::RunStarts() {
  // Components created from here on start next frame; one switched off waits its turn.
  const size_t count = _unstarted.size();
  size_t waiting = 0;
  for (size_t i = 0; i < count; ++i) {
    Component* c = _unstarted[i];
    if (!c || c->_started) continue;
    if (!Visited(*c)) {
      _unstarted[waiting++] = c;
      continue;
    }
    c->_started = true;
    c->Start();
  }
  _unstarted.erase(_unstarted.begin() + waiting, _unstarted.begin() + count);
}

void Engine::RunUpdates(bool late) {
  // Components added from here on are not visited: they have not started.
  const std::vector<Component*>& list = late ? _lateUpdates : _updates;
  const size_t count = list.size();
  for (size_t i = 0; i < count; ++i) {
    Component* c = list[i];
    if (!c || !c->_started || !Visited(*c)) continue;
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
      Unlist(c);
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
  CloseHoles();
}

}  // namespace engine
