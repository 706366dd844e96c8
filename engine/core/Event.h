#pragma once
// A multicast callback list whose listeners are (receiver, handler) pairs: adding
// the same pair twice runs it twice, removing a pair removes every copy, a
// dispatch runs over the list as it was when it began, and listeners whose
// receiver has been destroyed are skipped.
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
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
  Event() = default;
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;
  ~Event() {
    // A listener may destroy the event it is called from: the dispatches in progress
    // stop at once instead of reading what is gone.
    for (Dispatch* d = _dispatch; d; d = d->outer) d->gone = true;
  }

  // A member function of an Object-derived receiver: skipped once the receiver is destroyed.
  template <class R>
  void Add(R* receiver, void (R::*handler)(Args...)) {
    Entry& e = Append(receiver);
    e.handler = HandlerId::Of(handler);
    if constexpr (std::is_base_of_v<Object, R>) e.life = static_cast<Object*>(receiver)->Life();
    e.method = [](const void* target, const HandlerId& id, Args... args) {
      void (R::*method)(Args...);
      std::memcpy(&method, id.bytes.data(), sizeof(method));
      (static_cast<R*>(const_cast<void*>(target))->*method)(args...);
    };
  }
  template <class R>
  void Remove(R* receiver, void (R::*handler)(Args...)) {
    HandlerId id = HandlerId::Of(handler);
    RemoveIf([&](const Entry& e) { return e.receiver == receiver && e.handler == id; });
  }
  // A free callable identified by a key the caller keeps (for tools and tests).
  void Add(const void* key, std::function<void(Args...)> fn) {
    Append(key).free = std::make_shared<std::function<void(Args...)>>(std::move(fn));
  }
  void Remove(const void* key) {
    RemoveIf([&](const Entry& e) { return e.receiver == key && e.handler == HandlerId{}; });
  }

  // Runs the listeners that were there when it began, in order, also those removed
  // meanwhile, and none added meanwhile. Nothing is copied: a listener removed during a
  // dispatch is only marked, and dropped when the outermost dispatch ends.
  void Invoke(Args... args) const {
    if (_entries.empty()) return;
    Dispatch dispatch(*this);
    const uint64_t began = dispatch.began;
    const size_t count = _entries.size();
    for (size_t i = 0; i < count; ++i) {
      const Entry& e = _entries[i];
      if (e.added > began || e.removed < began) continue;
      if (e.life && !e.life->object) continue;
      // The call may add listeners and so move the list: nothing of it is used after.
      if (e.method) {
        const auto method = e.method;
        const void* receiver = e.receiver;
        const HandlerId handler = e.handler;
        method(receiver, handler, args...);
      } else {
        const std::shared_ptr<std::function<void(Args...)>> free = e.free;
        (*free)(args...);
      }
      if (dispatch.gone) return;
    }
  }
  // Room for `count` listeners, so that subscribing up to that many takes nothing
  // from the heap.
  void Reserve(size_t count) { _entries.reserve(count); }
  size_t Count() const { return _entries.size() - _removed; }
  bool Empty() const { return Count() == 0; }
  void Clear() {
    RemoveIf([](const Entry&) { return true; });
  }

 private:
  static constexpr uint64_t kLive = ~uint64_t{0};

  struct Entry {
    const void* receiver = nullptr;
    HandlerId handler;
    std::shared_ptr<LifeToken> life;                                   // none for receivers that are not scene objects
    void (*method)(const void*, const HandlerId&, Args...) = nullptr;  // a member function's call
    std::shared_ptr<std::function<void(Args...)>> free;                // or a free callable
    uint64_t added = 0;                                                // the clock when added
    uint64_t removed = kLive;                                          // the clock when removed during a dispatch
  };

  // One dispatch in progress, innermost first.
  struct Dispatch {
    const Event& event;
    Dispatch* outer;
    uint64_t began;
    bool gone = false;  // the event was destroyed during a call

    explicit Dispatch(const Event& e) : event(e), outer(e._dispatch), began(++e._clock) { e._dispatch = this; }
    ~Dispatch() {
      if (gone) return;
      event._dispatch = outer;
      if (!outer && event._removed) event.DropRemoved();
    }
  };

  Entry& Append(const void* receiver) {
    Entry& e = _entries.emplace_back();
    e.receiver = receiver;
    e.added = ++_clock;
    return e;
  }

  template <class Pred>
  void RemoveIf(Pred pred) {
    if (!_dispatch) {
      std::erase_if(_entries, pred);
      return;
    }
    for (Entry& e : _entries)
      if (e.removed == kLive && pred(e)) {
        e.removed = ++_clock;
        ++_removed;
      }
  }

  void DropRemoved() const {
    std::erase_if(_entries, [](const Entry& e) { return e.removed != kLive; });
    _removed = 0;
  }

  mutable std::vector<Entry> _entries;
  mutable uint64_t _clock = 0;
  mutable size_t _removed = 0;  // entries marked removed, still in the list
  mutable Dispatch* _dispatch = nullptr;
};

}  // namespace engine
