#pragma once
// A multicast callback list whose listeners are (receiver, handler) pairs: adding
// the same pair twice runs it twice, removing a pair removes every copy, a
// dispatch runs over a copy of the list taken when it begins, and listeners whose
// receiver has been destroyed are skipped.
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <typeindex>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

// The identity of a member-function handler, comparable across receiver types.
struct HandlerId {
  std::type_index type = std::type_index(typeid(void));
  std::array<unsigned char, 2 * sizeof(void*)> bytes{};

  template <class M>
  static HandlerId Of(M method) {
    static_assert(sizeof(M) <= 2 * sizeof(void*));
    HandlerId id;
    id.type = std::type_index(typeid(M));
    std::memcpy(id.bytes.data(), &method, sizeof(M));
    return id;
  }
  bool operator==(const HandlerId& o) const { return type == o.type && bytes == o.bytes; }
};

template <class... Args>
class Event {
 public:
  // A member function of an Object-derived receiver: skipped once the receiver is destroyed.
  template <class R>
  void Add(R* receiver, void (R::*handler)(Args...)) {
    Entry e;
    e.receiver = receiver;
    e.handler = HandlerId::Of(handler);
    if constexpr (std::is_base_of_v<Object, R>) e.life = static_cast<Object*>(receiver)->Life();
    e.call = [receiver, handler](Args... args) { (receiver->*handler)(args...); };
    _entries.push_back(std::move(e));
  }
  template <class R>
  void Remove(R* receiver, void (R::*handler)(Args...)) {
    HandlerId id = HandlerId::Of(handler);
    std::erase_if(_entries, [&](const Entry& e) { return e.receiver == receiver && e.handler == id; });
  }
  // A free callable identified by a key the caller keeps (for tools and tests).
  void Add(const void* key, std::function<void(Args...)> fn) {
    Entry e;
    e.receiver = key;
    e.call = std::move(fn);
    _entries.push_back(std::move(e));
  }
  void Remove(const void* key) {
    std::erase_if(_entries, [&](const Entry& e) { return e.receiver == key && e.handler == HandlerId{}; });
  }

  void Invoke(Args... args) const {
    if (_entries.empty()) return;
    std::vector<Entry> snapshot = _entries;
    for (const Entry& e : snapshot) {
      if (e.life && !e.life->object) continue;
      e.call(args...);
    }
  }
  size_t Count() const { return _entries.size(); }
  bool Empty() const { return _entries.empty(); }
  void Clear() { _entries.clear(); }

 private:
  struct Entry {
    const void* receiver = nullptr;
    HandlerId handler;
    std::shared_ptr<LifeToken> life;  // none for receivers that are not scene objects
    std::function<void(Args...)> call;
  };
  std::vector<Entry> _entries;
};

}  // namespace engine
