/*
 * Holds the engine's subsystem list, looked up by exact type and kept sorted by slot.
 */
#include "engine/core/Subsystem.h"

#include <algorithm>

#include "engine/core/Engine.h"

namespace engine {

Subsystem* Engine::FindSubsystem(const std::type_info& type) const {
  for (const Running& r : _subsystems)
    if (r.type == type) return r.subsystem.get();
  return nullptr;
}

void Engine::Insert(SubsystemSlot slot, const std::type_info& type, std::unique_ptr<Subsystem> subsystem) {
  // Inserting before the first higher slot keeps the order whatever the sequence of additions.
  auto at = std::find_if(_subsystems.begin(), _subsystems.end(), [slot](const Running& r) { return r.slot > slot; });
  _subsystems.insert(at, Running{slot, std::type_index(type), std::move(subsystem)});
}

}  // namespace engine
