#pragma once
// Owning storage behind generation-checked handles: slots are reused, and every reuse
// bumps the slot's generation so that handles to the former occupant read as stale.
// Records kept aside with KeepSpare, and room for their slots, let a later Insert take
// nothing from the heap.
#include <algorithm>
#include <cassert>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

template <typename T>
class SlotMap {
 public:
  // Stores `value` and returns its (index, generation).
  std::pair<uint32_t, uint32_t> Insert(std::unique_ptr<T> value) {
    assert(value && "SlotMap::Insert needs a value");
    uint32_t index;
    if (!_free.empty()) {
      index = _free.back();
      _free.pop_back();
    } else {
      index = static_cast<uint32_t>(_slots.size());
      _slots.emplace_back();
    }
    _slots[index].value = std::move(value);
    ++_count;
    return {index, _slots[index].generation};
  }

  // Keeps `spare` for a later Insert, and room for the slot it will take.
  void KeepSpare(std::unique_ptr<T> spare) {
    assert(spare && "SlotMap::KeepSpare needs a value");
    _spares.push_back(std::move(spare));
    const size_t wanted = _slots.size() + (_spares.size() > _free.size() ? _spares.size() - _free.size() : 0);
    if (wanted > _slots.capacity()) _slots.reserve(std::max(wanted, 2 * _slots.capacity()));
  }

  // A kept spare: the last one that `prefer(const T&)` picks, else the last kept; or
  // none when none is kept. The caller fills it and hands it to Insert.
  template <typename Prefer>
  std::unique_ptr<T> TakeSpare(Prefer&& prefer) {
    if (_spares.empty()) return nullptr;
    size_t pick = _spares.size() - 1;
    for (size_t i = _spares.size(); i-- > 0;)
      if (prefer(*_spares[i])) {
        pick = i;
        break;
      }
    std::unique_ptr<T> spare = std::move(_spares[pick]);
    _spares[pick] = std::move(_spares.back());
    _spares.pop_back();
    return spare;
  }

  // Every live value's index is below this, and so is the index of one inserted next,
  // as long as a spare is kept for it.
  size_t SlotBound() const { return _slots.capacity(); }

  // The live value, or nullptr for a stale or null handle.
  T* Get(uint32_t index, uint32_t generation) const {
    if (generation == 0 || index >= _slots.size()) return nullptr;
    const Slot& slot = _slots[index];
    return slot.generation == generation ? slot.value.get() : nullptr;
  }

  // Frees the slot; does nothing for a stale handle.
  void Remove(uint32_t index, uint32_t generation) {
    if (!Get(index, generation)) return;
    Slot& slot = _slots[index];
    slot.value.reset();
    // Generation 0 is the null handle, so it is skipped when the counter wraps.
    if (++slot.generation == 0) slot.generation = 1;
    _free.push_back(index);
    --_count;
  }

  // Calls fn(T&) for every live value in slot order.
  template <typename Fn>
  void ForEach(Fn&& fn) const {
    for (const Slot& slot : _slots)
      if (slot.value) fn(*slot.value);
  }

  size_t Count() const { return _count; }

  void Clear() {
    _slots.clear();
    _free.clear();
    _spares.clear();
    _count = 0;
  }

 private:
  struct Slot {
    std::unique_ptr<T> value;
    uint32_t generation = 1;
  };

  std::vector<Slot> _slots;
  std::vector<uint32_t> _free;
  std::vector<std::unique_ptr<T>> _spares;  // see KeepSpare
  size_t _count = 0;
};

}  // namespace engine
