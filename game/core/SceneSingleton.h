#pragma once
// Base of the managers reached through Instance(): the one component of type T in
// the loaded scenes, found on first use and cached until it is destroyed.
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Ref.h"

template <class T>
class SceneSingleton : public engine::Component {
 public:
  // The cached component while it exists; otherwise a fresh search of the active
  // objects of every loaded scene (a miss is searched again on the next call).
  static T* Instance() {
    if (T* cached = instance.Get()) return cached;
    if (!engine::Engine::HasCurrent()) return nullptr;
    instance.Reset(engine::Engine::Current().FindObjectOfType<T>());
    return instance.Get();
  }

 private:
  static inline engine::Ref<T> instance;
};
