#pragma once
// Base of the managers reached through Instance(): the one component of type T in
// the loaded scenes, found on first use and cached until it is destroyed.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Ref.h"

template <class T>
class SceneSingleton : public engine::Component {
 public:
  // The cached component while it exists; otherwise a fresh search of the active
  // objects of every loaded scene. A miss is searched again only once an object or
  // component has come since, so a frame without the manager does not walk them all.
  static T* Instance() {
    if (T* cached = instance.Get()) return cached;
    if (!engine::Engine::HasCurrent()) return nullptr;
    const uint64_t now = engine::Engine::Arrivals();
    if (missedAt == now) return nullptr;
    instance.Reset(engine::Engine::Current().FindObjectOfType<T>());
    missedAt = instance.Get() ? 0 : now;
    return instance.Get();
  }

 private:
  static inline engine::Ref<T> instance;
  static inline uint64_t missedAt = 0;  // Engine::Arrivals() at the last miss; 0 for none
};
