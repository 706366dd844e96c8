/*
 * Keeps an object's active state and scene in step with its place in the hierarchy. Switching its
 * own flag or changing its parent recomputes the effective state, and a difference goes to the
 * engine's SetActiveTree, which stores it and carries it to components and children. Added
 * components are owned here, while the engine registers them and runs their lifecycle.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Engine.h"

namespace engine {

GameObject::GameObject(Engine& engine, std::string name) : _engine(&engine), _transform(*this) {
  _name = std::move(name);
  _transform.SetName(_name);
}

GameObject::~GameObject() = default;

void GameObject::SetActive(bool active) {
  if (_activeSelf == active) return;
  _activeSelf = active;
  RefreshActiveInHierarchy();
}

void GameObject::RefreshActiveInHierarchy() {
  Transform* parent = _transform.Parent();
  bool now = _activeSelf && (!parent || parent->gameObject().ActiveInHierarchy());
  if (now != _activeInHierarchy) _engine->SetActiveTree(*this, now);
}

void GameObject::_wakeForLoader() {
  Transform* parent = _transform.Parent();
  bool parentActive = !parent || parent->gameObject().ActiveInHierarchy();
  // SetActiveTree ignores a state already held, so the hierarchy flag must be false beforehand or
  // nothing wakes.
  if (_activeSelf && parentActive) _engine->SetActiveTree(*this, true);
}

void GameObject::OnParentChanged() {
  // An object moved to the root keeps the scene it had.
  if (Transform* parent = _transform.Parent()) _scene = parent->gameObject()._scene;
  RefreshActiveInHierarchy();
}

Component* GameObject::AttachSilently(std::unique_ptr<Component> component) {
  Component* raw = component.get();
  Attach(std::move(component), false);
  return raw;
}

void GameObject::Attach(std::unique_ptr<Component> c, bool wake) {
  Component* raw = c.get();
  // Set before Deliver, which reads the owner's active state through it.
  raw->_gameObject = this;
  _components.push_back(std::move(c));
  ComponentsChanged();
  _engine->RegisterComponent(raw);
  if (wake) _engine->Deliver(*raw);
}

Component* GameObject::FindComponentByTypeName(const std::string& typeName) const {
  for (auto& c : _components)
    if (c->_state != Component::Lifecycle::Destroyed && typeName == c->TypeName()) return c.get();
  return nullptr;
}

}  // namespace engine
