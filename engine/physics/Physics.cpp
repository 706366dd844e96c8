#include "engine/physics/Physics.h"

#include "engine/physics/PhysicsSystem.h"

namespace engine::Physics {

std::optional<RaycastHit> Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                  uint32_t layerMask, QueryTriggers triggers) {
  PhysicsSystem& system = PhysicsSystem::Current();
  const auto found = system.World().Raycast(origin, direction, maxDistance, layerMask, triggers);
  if (!found) return std::nullopt;
  Collider* collider = system.FindCollider(found->collider);
  if (!collider) return std::nullopt;
  return RaycastHit{collider, found->point, found->normal, found->distance};
}

bool Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit, float maxDistance,
             uint32_t layerMask, QueryTriggers triggers) {
  const auto found = Raycast(origin, direction, maxDistance, layerMask, triggers);
  if (!found) return false;
  hit = *found;
  return true;
}

bool QueriesHitTriggers() { return PhysicsSystem::Current().World().QueriesHitTriggers(); }
void SetQueriesHitTriggers(bool hit) { PhysicsSystem::Current().World().SetQueriesHitTriggers(hit); }

glm::vec3 Gravity() { return PhysicsSystem::Current().World().Gravity(); }
void SetGravity(const glm::vec3& gravity) { PhysicsSystem::Current().World().SetGravity(gravity); }

bool GetIgnoreLayerCollision(int a, int b) { return !PhysicsSystem::Current().World().Layers().Interact(a, b); }
void IgnoreLayerCollision(int a, int b, bool ignore) {
  PhysicsSystem::Current().World().SetLayerCollision(a, b, !ignore);
}

}  // namespace engine::Physics
