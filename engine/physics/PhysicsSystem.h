#pragma once
// The engine's physics: one PhysicsWorld kept in step with the scene objects. In the
// frame's physics step (fixed steps of game time; none at time scale 0) it
//   1. moves kinematic bodies and standalone colliders to their objects' transforms
//      (and dynamic bodies whose transforms the game moved: a teleport),
//   2. steps the world,
//   3. writes the poses of the dynamic bodies that moved to their transforms,
//   4. delivers OnTriggerEnter / OnTriggerExit to the enabled components of both
//      objects of each trigger pair that began or ended, once per pair.
// A collider that is disabled, or whose object is deactivated, while inside a trigger
// ends its pair with an exit at the next step; one destroyed inside ends it silently.
//
// Settings come from content, "Physics/PhysicsSettings" (all keys optional):
//   { "gravity": [0, -9.81, 0], "queriesHitTriggers": true,
//     "layerCollisionMatrix": { "ignore": [["Trigger", "Default"], ...] } }
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Component.h"
#include "engine/core/ComponentSet.h"
#include "engine/core/Ref.h"
#include "engine/core/Subsystem.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

class Engine;
class Collider;
class Rigidbody;
class Joint;

class PhysicsSystem final : public Subsystem {
 public:
  static constexpr SubsystemSlot kSlot = SubsystemSlot::Physics;
  static constexpr const char* kSettingsPath = "Physics/PhysicsSettings";

  // Reads the settings from the engine's content when they are there; throws
  // ContentError (naming the file and field) when they are malformed.
  explicit PhysicsSystem(Engine& engine);
  ~PhysicsSystem() override;

  PhysicsWorld& World() { return _world; }
  const PhysicsWorld& World() const { return _world; }

  // Applies a settings document (the form above). On an error nothing changes and
  // the error names the field.
  bool ApplySettings(const nlohmann::json& settings, std::string* error = nullptr);

  void FixedStep(float fixedDt) override;

  // The component behind a physics id, or none (stale, or not ours).
  Collider* FindCollider(ColliderId id) const;
  Rigidbody* FindRigidbody(BodyId id) const;

  // ---- used by the components: a collider or body is known by its physics id from
  // the moment it has one in the world until it lets it go
  void Register(Collider& collider);
  void Unregister(Collider& collider);
  // Room for a collider like `def`, made later (PhysicsWorld::ReserveCollider), here too.
  void ReserveCollider(const ColliderDef& def);
  void Register(Rigidbody& body);
  void Unregister(Rigidbody& body);

 private:
  void SyncToWorld();
  void SyncFromWorld();
  void Deliver(const std::vector<TriggerEvent>& events);
  void SendTrigger(Collider& receiver, Collider& other, TriggerEventType type);

  Engine& _engine;
  PhysicsWorld _world;
  // The enabled ones, which a step walks.
  ComponentSet<Collider>& _colliders;
  ComponentSet<Rigidbody>& _bodies;
  ComponentSet<Joint>& _joints;
  std::vector<Collider*> _colliderBySlot;              // by ColliderId::index; null where none
  std::unordered_map<uint64_t, Rigidbody*> _bodyById;  // BodyId::Key()
  // Scratch of SyncFromWorld.
  struct DynamicEntry {
    int depth;     // ancestors of the body's object
    size_t order;  // place among the enabled bodies, for ties of depth
    Rigidbody* body;
    const Pose* moved;  // the step's new pose, or none when it did not move
  };
  std::vector<std::pair<uint64_t, const Pose*>> _moved;  // by BodyId::Key()
  std::vector<DynamicEntry> _dynamic;
  // What the joints were last tried against before a step (see SyncToWorld).
  uint64_t _jointsTriedArrivals = ~0ull;  // Engine::Arrivals()
  uint64_t _jointsTriedGone = ~0ull;      // PhysicsWorld::JointsGone()
  // The components a trigger callback goes to, a slice per delivery in progress (a
  // callback may start another delivery).
  std::vector<Ref<Component>> _receivers;
};

}  // namespace engine
