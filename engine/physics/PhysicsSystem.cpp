#include "engine/physics/PhysicsSystem.h"

#include <algorithm>

#include <spdlog/spdlog.h>
#include <nlohmann/json.hpp>

#include "engine/core/ContentError.h"
#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "engine/core/Resources.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joints.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace {

// Counts the ancestors: 0 for a root, 2 for a grandchild.
int Depth(const Transform& t) {
  int depth = 0;
  for (const Transform* p = t.Parent(); p; p = p->Parent()) ++depth;
  return depth;
}

}  // namespace

// Sends one trigger callback to every enabled component of `receiver`'s object. Any
// callback may destroy either collider or other components, so each call is checked.
void PhysicsSystem::SendTrigger(Collider& receiver, Collider& other, TriggerEventType type) {
  const size_t begin = _receivers.size();
  for (const auto& c : receiver.gameObject().Components()) _receivers.emplace_back(c.get());
  const size_t end = _receivers.size();
  Ref<Collider> otherRef(&other);
  for (size_t i = begin; i < end; ++i) {
    Component* c = _receivers[i].Get();
    if (!c || !c->IsActiveAndEnabled()) continue;
    Collider* o = otherRef.Get();
    if (!o) break;
    if (type == TriggerEventType::Enter)
      c->OnTriggerEnter(*o);
    else
      c->OnTriggerExit(*o);
  }
  _receivers.resize(begin);
}

PhysicsSystem::PhysicsSystem(Engine& engine)
    : _engine(engine),
      _colliders(engine.Components<Collider>()),
      _bodies(engine.Components<Rigidbody>()),
      _joints(engine.Components<Joint>()) {
  // The settings file is optional, and without it the world keeps its defaults. A malformed one
  // throws ContentError, so the system is not constructed.
  const auto file = engine.Resources().FindFile(kSettingsPath, {".json"});
  if (file.empty()) return;
  const nlohmann::json settings = ReadJsonFile(file);
  std::string error;
  if (!ApplySettings(settings, &error)) throw ContentError(file.string() + ": " + error);
}

PhysicsSystem::~PhysicsSystem() {
  // The engine frees its objects before its subsystems; should a component outlive
  // this system anyway, it must not reach back into it.
  for (Collider* c : _colliderBySlot)
    if (c) c->_system = nullptr;
  for (auto& [key, b] : _bodyById) b->_system = nullptr;
  for (Joint* j : _joints.Each()) j->_system = nullptr;
}

bool PhysicsSystem::ApplySettings(const nlohmann::json& settings, std::string* error) {
  auto fail = [&](const std::string& message) {
    if (error) *error = message;
    return false;
  };
  if (!settings.is_object()) return fail("physics settings: expected an object");
  for (const auto& [key, value] : settings.items())
    if (key != "gravity" && key != "queriesHitTriggers" && key != "layerCollisionMatrix")
      return fail("physics settings: unknown field \"" + key + "\"");

  // Everything is checked before anything changes.
  glm::vec3 gravity = _world.Gravity();
  if (auto it = settings.find("gravity"); it != settings.end()) {
    if (!it->is_array() || it->size() != 3 || !(*it)[0].is_number() || !(*it)[1].is_number() || !(*it)[2].is_number())
      return fail("gravity: expected a list of 3 numbers");
    gravity = {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
  }
  // Starts from the current value, as gravity does above, so a missing key keeps what is set.
  bool hitTriggers = _world.QueriesHitTriggers();
  if (auto it = settings.find("queriesHitTriggers"); it != settings.end()) {
    if (!it->is_boolean()) return fail("queriesHitTriggers: expected true or false");
    hitTriggers = it->get<bool>();
  }
  const auto matrix = settings.find("layerCollisionMatrix");
  if (matrix != settings.end()) {
    // A trial load: a bad matrix returns here while the world is still unchanged. This is the last
    // check, so nothing can fail once the real load below has begun.
    LayerTable probe;
    std::string message;
    if (!probe.LoadJson(*matrix, &message)) return fail("layerCollisionMatrix: " + message);
    _world.LoadLayerMatrix(*matrix);
  }
  _world.SetGravity(gravity);
  _world.SetQueriesHitTriggers(hitTriggers);
  return true;
}

void PhysicsSystem::FixedStep(float fixedDt) {
  SyncToWorld();
  const std::vector<TriggerEvent>& events = _world.Step(fixedDt);
  SyncFromWorld();
  Deliver(events);
}

void PhysicsSystem::SyncToWorld() {
  // The set holds exactly the enabled bodies on active objects, and copying poses
  // changes neither.
  for (Rigidbody* b : _bodies.Each()) b->SyncEnabled();
  for (Collider* c : _colliders.Each()) c->Sync();
  // A joint still waiting for its bodies (or whose joint went with a body) is tried
  // again only once something has come that it may be waiting for: an object made or
  // come active, a component added (Engine::Arrivals), or a joint gone. Until then
  // every try would fail as the last did, and the joints made stay made.
  if (Engine::Arrivals() == _jointsTriedArrivals && _world.JointsGone() == _jointsTriedGone) return;
  _jointsTriedArrivals = Engine::Arrivals();
  _jointsTriedGone = _world.JointsGone();
  for (Joint* j : _joints.Each())
    if (!_world.IsAlive(j->_id)) j->TryMake();
}

void PhysicsSystem::SyncFromWorld() {
  // Every dynamic body owns its object's world pose. Parents are written before their
  // children, so a limb whose parent moved (a sleeping forearm under a falling arm)
  // is put back where its body is.
  // Kept between steps so that the step does not allocate once they have grown.
  _moved.clear();
  for (const MovedBody& m : _world.MovedBodies()) _moved.emplace_back(m.body.Key(), &m.pose);
  std::sort(_moved.begin(), _moved.end());
  _dynamic.clear();
  for (Rigidbody* b : _bodies.Each()) {
    if (b->_isKinematic || b->_id.IsNull()) continue;
    const uint64_t key = b->_id.Key();
    auto it = std::lower_bound(_moved.begin(), _moved.end(), std::pair<uint64_t, const Pose*>(key, nullptr));
    const Pose* moved = it != _moved.end() && it->first == key ? it->second : nullptr;
    _dynamic.push_back({Depth(b->transform()), _dynamic.size(), b, moved});
  }
  std::sort(_dynamic.begin(), _dynamic.end(), [](const DynamicEntry& a, const DynamicEntry& b) {
    return a.depth != b.depth ? a.depth < b.depth : a.order < b.order;
  });
  for (const DynamicEntry& e : _dynamic) {
    if (e.moved)
      e.body->WriteBack(*e.moved);
    else if (e.body->transform().Version() != e.body->_syncedVersion)
      e.body->WriteBack(_world.BodyPose(e.body->_id));
  }
}

void PhysicsSystem::Deliver(const std::vector<TriggerEvent>& events) {
  for (const TriggerEvent& e : events) {
    // Looked up afresh for each event, since callbacks of an earlier event may have destroyed a
    // collider named in this one. Two colliders on the same object send each other nothing.
    Collider* first = FindCollider(e.first);
    Collider* second = FindCollider(e.second);
    if (!first || !second || &first->gameObject() == &second->gameObject()) continue;
    Ref<Collider> firstRef(first);
    Ref<Collider> secondRef(second);
    SendTrigger(*first, *second, e.type);
    // The first side's callbacks may have destroyed either collider.
    if (!firstRef || !secondRef || FindCollider(e.first) != first || FindCollider(e.second) != second) continue;
    SendTrigger(*second, *first, e.type);
  }
}

Collider* PhysicsSystem::FindCollider(ColliderId id) const {
  if (id.IsNull() || id.index >= _colliderBySlot.size()) return nullptr;
  Collider* c = _colliderBySlot[id.index];
  return c && c->_id == id ? c : nullptr;
}

Rigidbody* PhysicsSystem::FindRigidbody(BodyId id) const {
  auto it = _bodyById.find(id.Key());
  return it == _bodyById.end() ? nullptr : it->second;
}

void PhysicsSystem::Register(Collider& collider) {
  if (collider._id.IsNull()) return;  // refused by the world
  const uint32_t slot = collider._id.index;
  if (slot >= _colliderBySlot.size()) _colliderBySlot.resize(slot + 1, nullptr);
  _colliderBySlot[slot] = &collider;
  // A trigger's notice goes to every component of the collider's object, listed first.
  const size_t receivers = collider.gameObject().Components().size();
  if (receivers > _receivers.capacity()) _receivers.reserve(receivers);
}

void PhysicsSystem::Unregister(Collider& collider) {
  const uint32_t slot = collider._id.index;
  if (slot < _colliderBySlot.size() && _colliderBySlot[slot] == &collider) _colliderBySlot[slot] = nullptr;
}

void PhysicsSystem::ReserveCollider(const ColliderDef& def) {
  _world.ReserveCollider(def);
  const size_t bound = _world.ColliderSlotBound();
  if (bound > _colliderBySlot.capacity()) _colliderBySlot.reserve(std::max(bound, 2 * _colliderBySlot.capacity()));
}

void PhysicsSystem::Register(Rigidbody& body) {
  _bodyById[body._id.Key()] = &body;
  // SyncFromWorld lists every dynamic body and every moved one each step: room for
  // all of them now, so that a crowd's first fall does not grow the lists in play.
  const size_t bodies = _bodyById.size();
  if (bodies > _dynamic.capacity()) {
    _dynamic.reserve(std::max(bodies, 2 * _dynamic.capacity()));
    _moved.reserve(_dynamic.capacity());
  }
}

void PhysicsSystem::Unregister(Rigidbody& body) {
  auto it = _bodyById.find(body._id.Key());
  if (it != _bodyById.end() && it->second == &body) _bodyById.erase(it);
}

}  // namespace engine
