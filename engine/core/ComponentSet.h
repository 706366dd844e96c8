#pragma once
// The enabled components of one type, kept by the engine: a component joins when its
// OnEnable is delivered and leaves when its OnDisable is, so a set holds exactly the
// components that are enabled on active objects. Sets are in creation order, may be
// changed while they are walked (a component that joins during a walk is first seen
// by the next one; one that leaves is not seen again) and hold their members weakly:
// a freed component reads as gone even before it leaves.
//
//   for (Camera* camera : engine.Components<Camera>().Each()) ...
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

class ComponentSetBase {
 public:
  ComponentSetBase() = default;
  ComponentSetBase(const ComponentSetBase&) = delete;
  ComponentSetBase& operator=(const ComponentSetBase&) = delete;
  virtual ~ComponentSetBase() = default;

  // The component as the set's type, or none when it is not of that type.
  virtual void* Cast(Component& component) const = 0;

  void Insert(Component& component);
  void Erase(const Component& component);
  bool Contains(const Component& component) const;
  std::size_t Size() const;
  bool Empty() const { return Size() == 0; }

 protected:
  struct Entry {
    uint64_t order;  // the component's instance id: creation order
    void* typed;     // the component as the set's type; null once it left
    std::shared_ptr<LifeToken> life;
    bool Live() const { return typed && life->object; }
  };
  // Walks hold the set steady: joins wait in _joined and leaves leave holes, both
  // settled when the last walk ends.
  void BeginWalk() { ++_walks; }
  void EndWalk();

  std::vector<Entry> _entries;  // by order
  std::vector<Entry> _joined;   // joined during a walk
  int _walks = 0;
  bool _holes = false;
};

template <class T>
class ComponentSet final : public ComponentSetBase {
 public:
  void* Cast(Component& component) const override { return dynamic_cast<T*>(&component); }

  class Iterator {
   public:
    Iterator(const std::vector<Entry>* entries, std::size_t index) : _entries(entries), _index(index) { Skip(); }
    T* operator*() const { return static_cast<T*>((*_entries)[_index].typed); }
    Iterator& operator++() {
      ++_index;
      Skip();
      return *this;
    }
    bool operator!=(const Iterator& other) const { return _index != other._index; }

   private:
    void Skip() {
      while (_index < _entries->size() && !(*_entries)[_index].Live()) ++_index;
    }
    const std::vector<Entry>* _entries;
    std::size_t _index;
  };

  // One walk over the set; it lasts as long as the range-for that holds it.
  class Walk {
   public:
    explicit Walk(ComponentSet& set) : _set(set), _end(set._entries.size()) { _set.BeginWalk(); }
    ~Walk() { _set.EndWalk(); }
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;
    Iterator begin() const { return Iterator(&_set._entries, 0); }
    Iterator end() const { return Iterator(&_set._entries, _end); }

   private:
    ComponentSet& _set;
    std::size_t _end;
  };

  Walk Each() { return Walk(*this); }

  // The oldest member, or none.
  T* First() const {
    for (const Entry& e : _entries)
      if (e.Live()) return static_cast<T*>(e.typed);
    return nullptr;
  }
};

}  // namespace engine
