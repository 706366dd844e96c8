#pragma once
// The named values an event carries: a 32-bit integer, a boolean, a text or a scene
// object. Keys are compared exactly ("quantyti" is spelled so).
#include <cstdint>
#include <map>
#include <string>
#include <variant>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

using EventValue = std::variant<int32_t, bool, std::string, engine::Ref<engine::GameObject>>;

class EventPayload {
 public:
  EventPayload() = default;
  EventPayload(std::initializer_list<std::pair<const std::string, EventValue>> values) : _values(values) {}

  void Set(const std::string& key, EventValue value) { _values[key] = std::move(value); }
  bool Has(const std::string& key) const { return _values.count(key) != 0; }

  // The value under `key` if it is of type T, otherwise none.
  template <class T>
  const T* Find(const std::string& key) const {
    auto it = _values.find(key);
    return it == _values.end() ? nullptr : std::get_if<T>(&it->second);
  }
  int32_t GetInt(const std::string& key, int32_t fallback = 0) const {
    auto* v = Find<int32_t>(key);
    return v ? *v : fallback;
  }
  bool GetBool(const std::string& key, bool fallback = false) const {
    auto* v = Find<bool>(key);
    return v ? *v : fallback;
  }
  std::string GetString(const std::string& key) const {
    auto* v = Find<std::string>(key);
    return v ? *v : std::string();
  }
  engine::GameObject* GetGameObject(const std::string& key) const {
    auto* v = Find<engine::Ref<engine::GameObject>>(key);
    return v ? v->Get() : nullptr;
  }
  const std::map<std::string, EventValue>& Values() const { return _values; }

 private:
  std::map<std::string, EventValue> _values;
};
