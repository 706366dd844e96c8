/*
 * Keeps members sorted by instance id and puts off structural changes while a walk is open. During
 * a walk, Insert parks newcomers in _joined and Erase only nulls the entry's pointer, so the
 * walkers' indices stay valid. The last EndWalk drops the nulled entries and merges the newcomers,
 * which is why membership checks read both lists.
 */
#include "engine/core/ComponentSet.h"

#include <algorithm>

namespace engine {

namespace {
template <class Entries>
auto Find(Entries& entries, uint64_t order) {
  auto it =
      std::lower_bound(entries.begin(), entries.end(), order, [](const auto& e, uint64_t o) { return e.order < o; });
  // The search stops at the first id not below the wanted one, so equality must be checked: among
  // 3 and 7, looking for 5 lands on 7 and counts as not found.
  return it != entries.end() && it->order == order ? it : entries.end();
}
}  // namespace

void ComponentSetBase::Insert(Component& component) {
  void* typed = Cast(component);
  if (!typed || Contains(component)) return;
  Entry entry{component.InstanceId(), typed, component.Life()};
  if (_walks > 0) {
    // One that left during this walk takes its old place again.
    auto hole = Find(_entries, entry.order);
    if (hole != _entries.end())
      *hole = std::move(entry);
    else
      _joined.push_back(std::move(entry));
    return;
  }
  auto at = std::upper_bound(_entries.begin(), _entries.end(), entry.order,
                             [](uint64_t o, const Entry& e) { return o < e.order; });
  _entries.insert(at, std::move(entry));
}

void ComponentSetBase::Erase(const Component& component) {
  const uint64_t order = component.InstanceId();
  std::erase_if(_joined, [order](const Entry& e) { return e.order == order; });
  auto it = Find(_entries, order);
  if (it == _entries.end()) return;
  if (_walks > 0) {
    it->typed = nullptr;
    _holes = true;
  } else {
    _entries.erase(it);
  }
}

bool ComponentSetBase::Contains(const Component& component) const {
  const uint64_t order = component.InstanceId();
  auto it = Find(_entries, order);
  // A nulled entry counts as absent, which lets Insert refill it during the same walk.
  if (it != _entries.end() && it->typed) return true;
  return std::any_of(_joined.begin(), _joined.end(), [order](const Entry& e) { return e.order == order; });
}

std::size_t ComponentSetBase::Size() const {
  auto live = [](const Entry& e) { return e.Live(); };
  return static_cast<std::size_t>(std::count_if(_entries.begin(), _entries.end(), live) +
                                  std::count_if(_joined.begin(), _joined.end(), live));
}

void ComponentSetBase::EndWalk() {
  // Walks may nest; only the end of the outermost one settles the changes.
  if (--_walks > 0) return;
  if (_holes) {
    std::erase_if(_entries, [](const Entry& e) { return !e.typed; });
    _holes = false;
  }
  if (_joined.empty()) return;
  std::vector<Entry> joined;
  joined.swap(_joined);
  for (Entry& e : joined) {
    // Each newcomer goes to its sorted place: 7 joining 2, 5, 9 lands before 9.
    auto at = std::upper_bound(_entries.begin(), _entries.end(), e.order,
                               [](uint64_t o, const Entry& x) { return o < x.order; });
    _entries.insert(at, std::move(e));
  }
}

}  // namespace engine
