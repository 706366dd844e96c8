#pragma once
// A weak reference to a scene object or component: reads as none once its target is
// destroyed. Everything held across frames (by sequences, tweens, listeners, fields)
// is held through one of these.
#include <type_traits>

#include "engine/core/Object.h"

namespace engine {

class Ref_Base {
 public:
  virtual ~Ref_Base() = default;
  // Binds to `candidate` if it is of the referenced type; used by the template loader.
  virtual bool TryAssign(Object* candidate) = 0;
  virtual const char* ExpectedKind() const = 0;
};

template <class T>
class Ref final : public Ref_Base {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) { Reset(target); }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) {
    Reset(other.Get());
  }

  T* Get() const { return (_life && _life->object) ? _ptr : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool IsAlive() const { return Get() != nullptr; }
  void Reset(T* target = nullptr) {
    _ptr = target;
    _life = target ? static_cast<const Object*>(target)->Life() : nullptr;
  }

  bool TryAssign(Object* candidate) override {
    if (auto* typed = dynamic_cast<T*>(candidate)) {
      Reset(typed);
      return true;
    }
    return false;
  }
  const char* ExpectedKind() const override { return typeid(T).name(); }

  friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
  friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

 private:
  std::shared_ptr<LifeToken> _life;
  T* _ptr = nullptr;
};

}  // namespace engine
