#pragma once
// The physics facade for game code: ray casts and global settings of the current
// engine's physics (Engine::Current().Add<PhysicsSystem>()).
#include <cstdint>
#include <limits>
#include <optional>

#include <glm/glm.hpp>

#include "engine/physics/LayerTable.h"
#include "engine/physics/PhysicsTypes.h"

namespace engine {

class Collider;

namespace Physics {

// What a ray met first. The collider pointer is valid for the calling frame only.
struct RaycastHit {
  Collider* collider = nullptr;
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};
  float distance = 0.0f;  // units from the origin
};

constexpr float kInfinity = std::numeric_limits<float>::infinity();

// The first collider along the ray within `maxDistance` whose object's layer is in
// `layerMask` (by default every layer but "Ignore Raycast"). Trigger colliders count
// when `triggers` says so, or by the global setting. Colliders that contain the origin
// are not hit; a zero direction hits nothing.
std::optional<RaycastHit> Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance = kInfinity,
                                  uint32_t layerMask = PhysicsLayer::DefaultRaycastMask,
                                  QueryTriggers triggers = QueryTriggers::UseGlobal);
// The same, filling `hit`; false (and `hit` untouched) when nothing is hit.
bool Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit, float maxDistance = kInfinity,
             uint32_t layerMask = PhysicsLayer::DefaultRaycastMask, QueryTriggers triggers = QueryTriggers::UseGlobal);

// Whether ray casts meet trigger colliders unless they say otherwise (content's
// "queriesHitTriggers"; true until set).
bool QueriesHitTriggers();
void SetQueriesHitTriggers(bool hit);

glm::vec3 Gravity();
void SetGravity(const glm::vec3& gravity);

// The layer collision matrix.
bool GetIgnoreLayerCollision(int a, int b);
void IgnoreLayerCollision(int a, int b, bool ignore = true);

}  // namespace Physics
}  // namespace engine
