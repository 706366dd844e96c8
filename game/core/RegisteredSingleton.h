#pragma once
// Base of the components that keep their own instance (Core, PlayersController,
// PoolController, VibrationManager): the first of type T to wake registers itself
// and is Instance() until it is destroyed; a later one stays unregistered and leaves
// the first in place, whether it lives or goes. The registration is a weak reference,
// so it never outlives the component.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

template <class T>
class RegisteredSingleton : public engine::Component {
 public:
  // The registered component, or none (from its OnDestroy on).
  static T* Instance() { return registered.Get(); }

 protected:
  // A type that wakes in its own way calls this first, then asks IsRegistered().
  void Awake() override {
    if (!registered) registered.Reset(static_cast<T*>(this));
  }
  // A type that needs its own OnDestroy calls this from it.
  void OnDestroy() override {
    if (IsRegistered()) registered.Reset();
  }

  bool IsRegistered() const { return registered.Get() == static_cast<const T*>(this); }

 private:
  static inline engine::Ref<T> registered;
};
