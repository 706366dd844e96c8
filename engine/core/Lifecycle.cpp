// The component lifecycle: the engine's part that moves each component along its life
// (see Component::Lifecycle) and keeps the component sets on the way.
#include <typeindex>

#include "engine/core/Engine.h"

namespace engine {

namespace {
// Woken and not yet on its way out.
bool Awake(const Component& c) {
  return c.State() == Component::Lifecycle::Asleep || c.State() == Component::Lifecycle::Enabled;
}
}  // namespace

void Engine::RegisterComponent(Component* c) {
  _components.push_back(c);
  const uint8_t hooks = c->FrameHooks();
  if (hooks) _unstarted.push_back(c);
  if (hooks & Component::UpdateHook) _updates.push_back(c);
  if (hooks & Component::LateUpdateHook) _lateUpdates.push_back(c);
  // The sets of its type are listed now, with the component, rather than the first
  // time one of its type is switched on or off (a ragdoll's limbs at a fall).
  SetsOf(*c);
  ++s_arrivals;
}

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
    if (c._gameObject) c._gameObject->ComponentsChanged();
    _sequences.CancelAllOf(c);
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
  // The new set joins the lists of the concrete types it holds, for the types there
  // are components of now; the list of a type there is none of now is dropped and
  // made again, with every set, when one of it comes.
  const uint64_t fill = ++_fills;
  for (Component* c : _components) {
    if (!c) continue;
    const std::type_index type(typeid(*c));
    auto it = _setsOf.find(type);
    if (it == _setsOf.end()) {
      SetsOf(*c);  // every set, this one among them
      it = _setsOf.find(type);
    } else if (it->second.fill != fill && set.Cast(*c)) {
      it->second.sets.push_back(&set);
    }
    it->second.fill = fill;
    if (c->_state == Component::Lifecycle::Enabled) set.Insert(*c);
  }
  std::erase_if(_setsOf, [fill](const auto& entry) { return entry.second.fill != fill; });
}

const std::vector<ComponentSetBase*>& Engine::SetsOf(Component& c) {
  auto [it, made] = _setsOf.try_emplace(std::type_index(typeid(c)));
  if (made)
    for (auto& [type, set] : _sets)
      if (set && set->Cast(c)) it->second.sets.push_back(set.get());
  return it->second.sets;
}

void Engine::SetActiveTree(GameObject& go, bool active) {
  if (go._activeInHierarchy == active || go._destroyed) return;
  go._activeInHierarchy = active;
  if (active) ++s_arrivals;
  // Callbacks may add components; index, and re-check the object's state each time.
  for (size_t i = 0; i < go._components.size(); ++i) {
    if (active && (!go._activeInHierarchy || go._destroyed)) break;
    Component& c = *go._components[i];
    Deliver(c);
    // Sequences end when their object is deactivated.
    if (!active) _sequences.CancelAllOf(c);
  }
  // A callback that turned the object back (an OnEnable that deactivates it) has
  // taken its children along already.
  if (go._activeInHierarchy != active || go._destroyed) return;
  // The children as they were when the walk reached them: one added by a callback is
  // not visited here, one removed still is. They are kept on a stack shared by the
  // nested walks, so switching a tree on or off does not allocate once it has grown.
  const size_t first = _activationStack.size();
  const std::vector<Transform*>& children = go.transform().Children();
  _activationStack.insert(_activationStack.end(), children.begin(), children.end());
  const size_t end = _activationStack.size();
  for (size_t i = first; i < end; ++i) {
    GameObject& cg = _activationStack[i]->gameObject();
    if (cg._activeSelf) SetActiveTree(cg, active);
  }
  _activationStack.resize(first);
}

void Engine::SendDestroyCallbacks(GameObject& go) {
  if (go._destroyed) return;
  go._destroyed = true;
  for (size_t i = 0; i < go._components.size(); ++i) Deliver(*go._components[i], true);
  std::vector<Transform*> children = go.transform().Children();
  for (Transform* child : children) SendDestroyCallbacks(child->gameObject());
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

}  // namespace engine
