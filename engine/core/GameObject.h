#pragma once
// A scene object: a name, a transform, an active flag, a layer, a tag and the
// components it carries. Created and destroyed through the Engine.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace engine {

class Engine;

class GameObject final : public Object {
 public:
  GameObject(Engine& engine, std::string name);
  ~GameObject() override;

  Engine& GetEngine() const { return *_engine; }
  Transform& transform() { return _transform; }
  const Transform& transform() const { return _transform; }

  bool ActiveSelf() const { return _activeSelf; }
  bool ActiveInHierarchy() const { return _activeInHierarchy; }
  void SetActive(bool active);

  int Layer() const { return _layer; }
  void SetLayer(int layer) { _layer = layer; }
  const std::string& Tag() const { return _tag; }
  void SetTag(std::string tag) { _tag = std::move(tag); }
  bool CompareTag(const std::string& tag) const { return _tag == tag; }

  // Scene membership: 0 for the persistent scene, otherwise the loaded scene's handle.
  int SceneHandle() const { return _scene; }

  // Adds a component; on an active object it gets Awake and OnEnable at once.
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    Attach(std::move(c), true);
    return raw;
  }
  // Adds without lifecycle calls; the template loader wakes components after wiring.
  Component* AttachSilently(std::unique_ptr<Component> component);

  template <class T>
  T* GetComponent() const {
    for (auto& c : _components)
      if (c->_state != Component::Lifecycle::Destroyed)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  void GetComponents(std::vector<T*>& out) const {
    for (auto& c : _components)
      if (c->_state != Component::Lifecycle::Destroyed)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) {
    if (!includeInactive && !_activeInHierarchy) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (Transform* child : _transform.Children())
      if (auto* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) {
    if (!includeInactive && !_activeInHierarchy) return;
    GetComponents(out);
    for (Transform* child : _transform.Children()) child->gameObject().GetComponentsInChildren(out, includeInactive);
  }
  Component* FindComponentByTypeName(const std::string& typeName) const;
  const std::vector<std::unique_ptr<Component>>& Components() const { return _components; }
  // Moves on whenever what GetComponent finds here may change: a component added or
  // destroyed. No two objects, nor two moments of one, share a value, so what was
  // found may be kept under the object and this value together.
  uint64_t ComponentsStamp() const { return _componentsStamp; }

  bool IsDestroyed() const { return _destroyed; }

  // Called by Transform when the object moves under another parent.
  void OnParentChanged();
  // The template loader builds a tree asleep and wakes it once it is wired.
  void _activeSelfForLoader(bool active) { _activeSelf = active; }
  void _activeInHierarchyForLoader(bool active) { _activeInHierarchy = active; }
  void _wakeForLoader();  // Awake and OnEnable for the built tree, if it is active

 private:
  friend class Engine;
  void Attach(std::unique_ptr<Component> c, bool wake);
  void RefreshActiveInHierarchy();
  void ComponentsChanged() { _componentsStamp = ++s_componentStamps; }

  static inline uint64_t s_componentStamps = 0;
  Engine* _engine;
  Transform _transform;
  std::vector<std::unique_ptr<Component>> _components;
  bool _activeSelf = true;
  bool _activeInHierarchy = true;
  int _layer = 0;
  std::string _tag = "Untagged";
  int _scene = 0;
  bool _destroyed = false;       // destruction callbacks sent; freed at the end of the frame
  bool _pendingDestroy = false;  // queued for the end of the frame
  uint64_t _componentsStamp = ++s_componentStamps;
};

}  // namespace engine
