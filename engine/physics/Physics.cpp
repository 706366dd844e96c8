/*
 * Forwards each call to the physics world of the current engine and keeps no state of its own. Ray
 * casts also turn the world's collider id into the component that game code knows.
 */
#include "engine/physics/Physics.h"

#include "engine/core/Engine.h"
#include "engine/physics/PhysicsSystem.h"

namespace engine::Physics {

namespace {
// The current engine's physics, added on first use.
PhysicsSystem& Current() { return Engine::Current().Add<PhysicsSystem>(); }
}  // namespace

// Asks the world for the nearest hit, then looks up its component. If none is registered under
// that id the result is empty; the ray is not carried on to the next collider.
std::optional<RaycastHit> Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                  uint32_t layerMask, QueryTriggers triggers) {
  PhysicsSystem& system = Current();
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

bool QueriesHitTriggers() { return Current().World().QueriesHitTriggers(); }
void SetQueriesHitTriggers(bool hit) { Current().World().SetQueriesHitTriggers(hit); }

glm::vec3 Gravity() { return Current().World().Gravity(); }
void SetGravity(const glm::vec3& gravity) { Current().World().SetGravity(gravity); }

bool GetIgnoreLayerCollision(int a, int b) { return !Current().World().Layers().Interact(a, b); }
void IgnoreLayerCollision(int a, int b, bool ignore) { Current().World().SetLayerCollision(a, b, !ignore); }

}  // namespace engine::Physics
