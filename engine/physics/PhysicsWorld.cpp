#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <tuple>

#include <btBulletDynamicsCommon.h>
#include <spdlog/spdlog.h>
#include <nlohmann/json.hpp>

#include "engine/physics/ShapeOverlap.h"
#include "engine/physics/SlotMap.h"

namespace engine {

namespace {

// What a btCollisionObject's user pointer points at (kept in its user index).
constexpr int kOwnerCollider = 1;
constexpr int kOwnerBody = 2;

constexpr float kFriction = 0.6f;     // every surface; Bullet multiplies the two sides
constexpr float kMinExtent = 0.001f;  // metres; smaller shapes are authoring errors
constexpr float kFarRay = 100000.0f;  // metres; what an endless ray is cut to
// A body without solid colliders still needs some rotational inertia: that of a solid
// ball of radius 0.5 m, per kilogram.
constexpr float kFallbackInertia = 0.4f * 0.25f;

btVector3 ToBt(const glm::vec3& v) { return {v.x, v.y, v.z}; }
glm::vec3 ToGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion ToBt(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
glm::quat ToGlm(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }
btTransform ToBt(const Pose& p) { return btTransform(ToBt(glm::normalize(p.rotation)), ToBt(p.position)); }
Pose ToPose(const btTransform& t) { return {ToGlm(t.getOrigin()), ToGlm(t.getRotation())}; }
btTransform Offset(const glm::vec3& v) { return btTransform(btQuaternion::getIdentity(), ToBt(v)); }
int LayerBit(int layer) { return static_cast<int>(1u << layer); }

float Clamped(float value, const char* what) {
  if (std::isfinite(value) && value >= kMinExtent) return value;
  spdlog::warn("physics: collider {} {} is too small or not a number; using {} m", what, value, kMinExtent);
  return kMinExtent;
}

ShapeDef Sanitized(ShapeDef s) {
  switch (s.type) {
    case ShapeType::Box:
      s.size = {Clamped(s.size.x, "size.x"), Clamped(s.size.y, "size.y"), Clamped(s.size.z, "size.z")};
      break;
    case ShapeType::Capsule:
      s.radius = Clamped(s.radius, "radius");
      s.height = std::max(Clamped(s.height, "height"), 2.0f * s.radius);
      break;
    case ShapeType::Sphere: s.radius = Clamped(s.radius, "radius"); break;
  }
  return s;
}

std::shared_ptr<btCollisionShape> MakeShape(const ShapeDef& s) {
  switch (s.type) {
    case ShapeType::Box: return std::shared_ptr<btCollisionShape>(new btBoxShape(ToBt(s.size * 0.5f)));
    case ShapeType::Capsule:
      // Bullet's height is the cylinder between the caps.
      return std::shared_ptr<btCollisionShape>(new btCapsuleShape(s.radius, s.height - 2.0f * s.radius));
    case ShapeType::Sphere: return std::shared_ptr<btCollisionShape>(new btSphereShape(s.radius));
  }
  return nullptr;
}

// What tells two Bullet shapes apart: a shape's centre is an offset outside it.
using ShapeKey = std::tuple<ShapeType, float, float, float, float, float>;
ShapeKey KeyOf(const ShapeDef& s) { return {s.type, s.size.x, s.size.y, s.size.z, s.radius, s.height}; }

// Grows a list's room geometrically so that it holds `count` without another allocation.
template <typename T>
void MakeRoom(std::vector<T>& list, size_t count) {
  if (count > list.capacity()) list.reserve(std::max(count, 2 * list.capacity()));
}

float Volume(const ShapeDef& s) {
  constexpr float pi = std::numbers::pi_v<float>;
  switch (s.type) {
    case ShapeType::Box: return s.size.x * s.size.y * s.size.z;
    case ShapeType::Capsule:
      return pi * s.radius * s.radius * (s.height - 2.0f * s.radius) + 4.0f / 3.0f * pi * std::pow(s.radius, 3.0f);
    case ShapeType::Sphere: return 4.0f / 3.0f * pi * std::pow(s.radius, 3.0f);
  }
  return 0.0f;
}

float SmallestExtent(const ShapeDef& s) {
  return s.type == ShapeType::Box ? std::min({s.size.x, s.size.y, s.size.z}) : 2.0f * s.radius;
}

// Broadphase pairs for the solver: layers must interact both ways, and two objects
// that cannot move by contact (static or kinematic) are never paired. Trigger
// contacts do not come through here: they are tested directly after each step.
struct LayerOverlapFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
        !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
      return false;
    const auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
    return !(a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject());
  }
};

// The swept test Bullet runs itself serves only bodies whose shape is convex, and
// every body here is a compound of its colliders. This world gives compounds the same
// test: a fast body whose sweep (a sphere of its swept radius along the motion of its
// centre of mass) meets something solid stops at the contact for this step, keeping
// its velocity, and the next step's contact takes over.
class SweptWorld final : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

  // Room to stop `bodies` bodies in one step.
  void MakeRoomForClamps(size_t bodies) { MakeRoom(_clamped, bodies); }

 protected:
  void integrateTransforms(btScalar timeStep) override {
    _clamped.clear();
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
      btRigidBody* body = m_nonStaticRigidBodies[i];
      if (!body->isActive() || body->isStaticOrKinematicObject() || body->getCollisionShape()->isConvex()) continue;
      const btScalar threshold2 = body->getCcdSquareMotionThreshold();
      if (!(threshold2 > 0.0f) || !body->getBroadphaseHandle()) continue;
      btTransform predicted;
      body->predictIntegratedTransform(timeStep, predicted);
      const btVector3 motion = predicted.getOrigin() - body->getWorldTransform().getOrigin();
      if (motion.length2() <= threshold2) continue;
      Sweep sweep(*body, motion, *getPairCache());
      btSphereShape sphere(body->getCcdSweptSphereRadius());
      const btTransform from(btQuaternion::getIdentity(), body->getWorldTransform().getOrigin());
      const btTransform to(btQuaternion::getIdentity(), predicted.getOrigin());
      convexSweepTest(&sphere, from, to, sweep, getDispatchInfo().m_allowedCcdPenetration);
      if (!sweep.hasHit() || !(sweep.m_closestHitFraction < 1.0f)) continue;
      btTransform partial;
      body->predictIntegratedTransform(timeStep * sweep.m_closestHitFraction, partial);
      _clamped.push_back({body, partial});
    }
    btDiscreteDynamicsWorld::integrateTransforms(timeStep);
    for (const Clamp& c : _clamped) c.body->proceedToTransform(c.pose);
  }

 private:
  struct Sweep : btCollisionWorld::ClosestConvexResultCallback {
    btCollisionObject& me;
    btVector3 motion;
    btOverlappingPairCache& pairs;

    Sweep(btCollisionObject& body, const btVector3& move, btOverlappingPairCache& cache)
        : ClosestConvexResultCallback(btVector3(0, 0, 0), move), me(body), motion(move), pairs(cache) {
      m_collisionFilterGroup = body.getBroadphaseHandle()->m_collisionFilterGroup;
      m_collisionFilterMask = body.getBroadphaseHandle()->m_collisionFilterMask;
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override {
      const auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      if (other == &me || !ClosestConvexResultCallback::needsCollision(proxy)) return false;
      // The same rules as contacts: the layer matrix, no triggers, no jointed partner.
      if (!pairs.needsBroadphaseCollision(proxy, me.getBroadphaseHandle())) return false;
      return other->hasContactResponse() && me.checkCollideWith(other);
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
      const btVector3 normal = normalInWorldSpace
                                   ? r.m_hitNormalLocal
                                   : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
      // A surface the body is leaving (or sliding along) does not stop it.
      if (normal.dot(motion) >= 0.0f) return m_closestHitFraction;
      return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
    }
  };
  struct Clamp {
    btRigidBody* body;
    btTransform pose;
  };
  std::vector<Clamp> _clamped;
};

enum class JointKind { ConeTwist, Hinge };

struct ColliderRec {
  ColliderId id;
  ShapeDef shape;
  bool isTrigger = false;
  bool enabled = true;
  int layer = 0;
  uint64_t userValue = 0;
  BodyId body;
  Pose pose;  // world pose alone, relative to the body's origin when attached
  // Shared by the colliders of the same shape and size (the limbs of every ragdoll
  // of one rig); Bullet never changes a shape it is given.
  std::shared_ptr<btCollisionShape> btShape;
  // Its own collision object: standalone colliders and triggers have one; a body's
  // solid colliders are children of the body's compound shape instead.
  std::unique_ptr<btCollisionObject> object;
  bool objectInWorld = false;
};

struct BodyRec {
  BodyId id;
  float mass = 1.0f;
  bool kinematic = false;
  bool useGravity = true;
  bool enabled = true;
  uint64_t userValue = 0;
  glm::vec3 com{0.0f};  // centre of mass in the body's frame; Bullet's body frame sits there
  btEmptyShape empty;   // the shape while no solid collider is enabled
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btRigidBody> rigid;
  std::vector<ColliderId> colliders;  // attached, in order of attachment
  std::vector<ColliderId> children;   // compound child i is collider children[i]
  std::vector<JointId> joints;
  bool inWorld = false;
  bool reportedActive = false;  // awake at the end of the previous step
  int group = 0;                // the layers of its enabled solid colliders
  int mask = 0;                 // the layers those interact with
};

// The poses last set on a kinematic body that is out of the world and carries no object
// of its own (a live ragdoll's limb following its animation): nothing reads them until
// the body is placed, so they are handed to Bullet only then. Bullet's kinematic body
// keeps the last two poses set on it (its interpolation and world poses), so two are
// kept. Kept apart from the body, by its slot, so that a crowd's limbs following their
// animation touch one small record each.
struct HeldPoses {
  bool holds = false;  // the body is one whose poses are held
  int count = 0;       // poses held, at most 2
  Pose before;
  Pose last;
};

struct JointRec {
  JointId id;
  JointKind kind = JointKind::ConeTwist;
  BodyId a;
  BodyId b;
  // In the bodies' origin frames (B's is a world frame when B is the world); Bullet
  // wants them at the centres of mass, which move when colliders change.
  btTransform frameA;
  btTransform frameB;
  std::unique_ptr<btTypedConstraint> constraint;
  bool inWorld = false;
};

struct TriggerPair {
  uint64_t lo = 0;  // the two collider keys in order: the pair's identity
  uint64_t hi = 0;
  ColliderId first;  // a trigger
  ColliderId second;
  bool operator<(const TriggerPair& o) const { return lo != o.lo ? lo < o.lo : hi < o.hi; }
  bool operator==(const TriggerPair& o) const { return lo == o.lo && hi == o.hi; }
};

// Bullet writes its pools of contact manifolds and collision algorithms in full when
// the world is made, 4096 of each by default (4.4 MB). A level keeps far fewer alive;
// past the pool Bullet takes more from the heap, so a larger crowd still plays.
btDefaultCollisionConstructionInfo PoolSizes() {
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = 512;
  info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
  return info;
}

}  // namespace

struct PhysicsWorld::Impl {
  btDefaultCollisionConfiguration config{PoolSizes()};
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  SweptWorld world{&dispatcher, &broadphase, &solver, &config};
  LayerOverlapFilter filter;

  LayerTable layers;
  bool queriesHitTriggers = true;
  glm::vec3 gravity{0.0f, -9.81f, 0.0f};

  SlotMap<BodyRec> bodies;
  SlotMap<ColliderRec> colliders;
  SlotMap<JointRec> joints;
  // The shapes in use, by shape and size, for the colliders that share them. A spare
  // collider record (ReserveCollider) holds the shape it was kept for.
  std::map<ShapeKey, std::weak_ptr<btCollisionShape>> shapes;
  std::vector<TriggerPair> contacts;  // overlapping after the last step, sorted
  std::vector<TriggerPair> found;     // the step's overlaps while they are gathered
  std::vector<TriggerPair> changed;   // the pairs that ended, then those that began
  std::vector<TriggerEvent> events;   // what the last step reported
  std::vector<MovedBody> moved;
  mutable std::vector<HeldPoses> held;  // by body slot
  uint64_t jointsGone = 0;              // see JointsGone
  // Set by everything that may change what the triggers overlap: an object in the
  // world moved, entered or left it (a change of shape, layer or compound goes through
  // leaving and entering). While it is clear the overlaps are those of the last step.
  bool overlapsStale = true;

  // Room in the lists a step fills, kept as bodies and colliders are made: a moved
  // and a stopped body for every body, and as many trigger pairs as the world keeps room for
  // colliders (the levels' steps find a tenth of that), so that the first fall of a
  // crowd or a zone filling up does not grow them in play.
  void MakeStepRoom() {
    const size_t pairs = colliders.SlotBound();
    MakeRoom(found, pairs);
    MakeRoom(contacts, pairs);
    MakeRoom(changed, pairs);
    MakeRoom(events, pairs);
    MakeRoom(moved, bodies.SlotBound());
    world.MakeRoomForClamps(bodies.SlotBound());
  }

  Impl() {
    world.getPairCache()->setOverlapFilterCallback(&filter);
    world.setGravity(ToBt(gravity));
    // Bullet would recompute the bounds of every object at every step, the level's
    // static scenery and sleeping bodies included. Those are kept asleep, and every
    // move of one goes through UpdateBounds, so only awake ones need it.
    world.setForceUpdateAllAabbs(false);
  }

  ~Impl() {
    // Bullet's world touches every object still registered when it goes, so all of
    // them leave it while they are alive.
    joints.ForEach([&](JointRec& j) {
      if (j.inWorld) world.removeConstraint(j.constraint.get());
    });
    bodies.ForEach([&](BodyRec& b) {
      if (b.inWorld) world.removeRigidBody(b.rigid.get());
    });
    colliders.ForEach([&](ColliderRec& c) {
      if (c.objectInWorld) world.removeCollisionObject(c.object.get());
    });
    joints.Clear();
    bodies.Clear();
    colliders.Clear();
  }

  // The shape for `def` (sanitized): the one in use when there is one.
  std::shared_ptr<btCollisionShape> Shape(const ShapeDef& def) {
    std::weak_ptr<btCollisionShape>& entry = shapes[KeyOf(def)];
    std::shared_ptr<btCollisionShape> shape = entry.lock();
    if (!shape) {
      shape = MakeShape(def);
      entry = shape;
    }
    return shape;
  }

  // Lets go of a collider's shape (`def` is what it was made for); the last holder
  // takes it off the list. The shape must have left the world and every compound.
  void ReleaseShape(std::shared_ptr<btCollisionShape>& shape, const ShapeDef& def) {
    if (shape && shape.use_count() == 1) {
      auto it = shapes.find(KeyOf(def));
      if (it != shapes.end() && !it->second.owner_before(shape) && !shape.owner_before(it->second)) shapes.erase(it);
    }
    shape.reset();
  }

  BodyRec* Get(BodyId id) const { return bodies.Get(id.index, id.generation); }
  ColliderRec* Get(ColliderId id) const { return colliders.Get(id.index, id.generation); }
  JointRec* Get(JointId id) const { return joints.Get(id.index, id.generation); }

  // The collider behind a hit on `object`; `childIndex` picks the child of a body.
  const ColliderRec* ColliderOf(const btCollisionObject* object, int childIndex) const {
    if (object->getUserIndex() == kOwnerCollider) return static_cast<const ColliderRec*>(object->getUserPointer());
    if (object->getUserIndex() != kOwnerBody) return nullptr;
    const auto* body = static_cast<const BodyRec*>(object->getUserPointer());
    if (childIndex < 0 || childIndex >= static_cast<int>(body->children.size())) return nullptr;
    return Get(body->children[childIndex]);
  }

  // ---- placement ----
  btTransform BodyTransform(const BodyRec& b) const {
    Settle(b);
    return b.rigid->getWorldTransform() * Offset(-b.com);
  }

  // Gives Bullet the poses that were held back, in the order they were set, which leaves
  // the body as if each had been set at once; every read of a body's pose comes here
  // first.
  void Settle(const BodyRec& b) const {
    HeldPoses& h = held[b.id.index];
    if (h.count == 2) b.rigid->setCenterOfMassTransform(ToBt(h.before) * Offset(b.com));
    if (h.count >= 1) b.rigid->setCenterOfMassTransform(ToBt(h.last) * Offset(b.com));
    h.count = 0;
  }

  void Hold(uint32_t slot, const Pose& pose) {
    HeldPoses& h = held[slot];
    h.before = h.last;
    h.last = pose;
    h.count = std::min(h.count + 1, 2);
  }

  // Whether a body's poses may be held: a kinematic body out of the world whose
  // colliders have no object of their own is seen by nothing until its pose is read or
  // it enters the world. Every change of that goes through RefreshBody or
  // UpdateMembership, which settle the body first.
  void UpdateHold(const BodyRec& b) {
    bool holds = b.kinematic && !b.inWorld;
    for (ColliderId id : b.colliders) {
      const ColliderRec* c = Get(id);
      if (c && c->object) holds = false;
    }
    held[b.id.index].holds = holds;
  }

  btTransform OwnerTransform(const ColliderRec& c) const {
    if (const BodyRec* b = Get(c.body)) return BodyTransform(*b) * ToBt(c.pose);
    return ToBt(c.pose);
  }

  bool IsActive(const ColliderRec& c) const {
    if (!c.enabled) return false;
    const BodyRec* b = Get(c.body);
    return !b || b->enabled;
  }

  void PlaceObject(ColliderRec& c) {
    if (!c.object) return;
    c.object->setWorldTransform(OwnerTransform(c) * Offset(c.shape.center));
    if (c.objectInWorld) UpdateBounds(*c.object);
  }

  // Every change of the broadphase goes through these, so the trigger overlaps know
  // when they must be measured again.
  void UpdateBounds(btCollisionObject& object) {
    world.updateSingleAabb(&object);
    overlapsStale = true;
  }
  void AddObject(btCollisionObject& object, int group, int mask) {
    world.addCollisionObject(&object, group, mask);
    overlapsStale = true;
  }
  void RemoveObject(btCollisionObject& object) {
    world.removeCollisionObject(&object);
    overlapsStale = true;
  }
  void AddBody(btRigidBody& rigid, int group, int mask) {
    world.addRigidBody(&rigid, group, mask);
    overlapsStale = true;
  }
  void RemoveBody(btRigidBody& rigid) {
    world.removeRigidBody(&rigid);
    overlapsStale = true;
  }

  // Puts a collider's own object in or out of the world to match its state.
  void RefreshObject(ColliderRec& c) {
    if (c.objectInWorld) {
      RemoveObject(*c.object);
      c.objectInWorld = false;
    }
    if (!c.body.IsNull() && !c.isTrigger) return;  // lives in its body's shape
    if (!c.object) {
      c.object = std::make_unique<btCollisionObject>();
      c.object->setUserIndex(kOwnerCollider);
      c.object->setUserPointer(&c);
      c.object->setFriction(kFriction);
    }
    c.object->setCollisionShape(c.btShape.get());
    c.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                (c.isTrigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
    // Static objects sleep so that the dispatcher skips them against sleeping bodies.
    c.object->forceActivationState(ISLAND_SLEEPING);
    PlaceObject(c);
    if (!IsActive(c)) return;
    // A trigger's mask is empty: it never enters a solver pair.
    AddObject(*c.object, LayerBit(c.layer), c.isTrigger ? 0 : static_cast<int>(layers.Mask(c.layer)));
    c.objectInWorld = true;
  }

  // Rebuilds a body from its attached colliders: shape, centre of mass, inertia, mode,
  // filter, joints; keeps its origin's pose and its motion.
  void RefreshBody(BodyRec& b) {
    btRigidBody& rigid = *b.rigid;
    const btTransform pose = BodyTransform(b);
    const glm::vec3 oldCom = b.com;
    btVector3 linear = rigid.getLinearVelocity();
    const btVector3 angular = rigid.getAngularVelocity();
    if (b.inWorld) {
      RemoveBody(rigid);
      b.inWorld = false;
    }

    // Mass is spread over every solid collider by volume, enabled or not, so the centre
    // of mass stays put when a ragdoll switches its limbs' colliders on.
    float totalVolume = 0.0f;
    glm::vec3 weighted(0.0f);
    for (ColliderId id : b.colliders) {
      const ColliderRec* c = Get(id);
      if (!c || c->isTrigger) continue;
      const float v = Volume(c->shape);
      totalVolume += v;
      weighted += v * (c->pose.position + c->pose.rotation * c->shape.center);
    }
    b.com = totalVolume > 0.0f ? weighted / totalVolume : glm::vec3(0.0f);

    glm::mat3 inertia(0.0f);
    for (ColliderId id : b.colliders) {
      const ColliderRec* c = Get(id);
      if (!c || c->isTrigger) continue;
      const float m = b.mass * Volume(c->shape) / totalVolume;
      btVector3 local;
      c->btShape->calculateLocalInertia(m, local);
      const glm::mat3 r = glm::mat3_cast(glm::normalize(c->pose.rotation));
      const glm::vec3 d = c->pose.position + c->pose.rotation * c->shape.center - b.com;
      inertia += r * glm::mat3(glm::vec3(local.x(), 0, 0), glm::vec3(0, local.y(), 0), glm::vec3(0, 0, local.z())) *
                     glm::transpose(r) +
                 m * (glm::dot(d, d) * glm::mat3(1.0f) - glm::outerProduct(d, d));
    }
    // Bullet takes a diagonal tensor in the body frame; the products of inertia of an
    // off-axis limb are dropped, which a ragdoll does not show.
    btVector3 diagonal(inertia[0][0], inertia[1][1], inertia[2][2]);
    if (totalVolume <= 0.0f) diagonal = btVector3(1, 1, 1) * (kFallbackInertia * b.mass);

    while (b.compound->getNumChildShapes() > 0)
      b.compound->removeChildShapeByIndex(b.compound->getNumChildShapes() - 1);
    b.children.clear();
    int group = 0;
    int mask = 0;
    float smallest = 0.0f;
    for (ColliderId id : b.colliders) {
      const ColliderRec* c = Get(id);
      if (!c || c->isTrigger || !c->enabled) continue;
      b.compound->addChildShape(Offset(-b.com) * ToBt(c->pose) * Offset(c->shape.center), c->btShape.get());
      b.children.push_back(id);
      group |= LayerBit(c->layer);
      mask |= static_cast<int>(layers.Mask(c->layer));
      const float extent = SmallestExtent(c->shape);
      smallest = b.children.size() == 1 ? extent : std::min(smallest, extent);
    }
    b.compound->recalculateLocalAabb();
    rigid.setCollisionShape(b.children.empty() ? static_cast<btCollisionShape*>(&b.empty) : b.compound.get());

    const int flags =
        rigid.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (b.kinematic) {
      rigid.setMassProps(0.0f, btVector3(0, 0, 0));
      rigid.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
      rigid.setLinearVelocity(btVector3(0, 0, 0));
      rigid.setAngularVelocity(btVector3(0, 0, 0));
      rigid.forceActivationState(DISABLE_DEACTIVATION);
    } else {
      rigid.setMassProps(b.mass, diagonal);
      rigid.setCollisionFlags(flags);
      // The centre of mass moved: the new one's velocity follows from the rotation.
      linear += angular.cross(pose.getBasis() * ToBt(b.com - oldCom));
      rigid.setLinearVelocity(linear);
      rigid.setAngularVelocity(angular);
      if (rigid.getActivationState() == DISABLE_DEACTIVATION) rigid.forceActivationState(ACTIVE_TAG);
      rigid.activate(true);
    }
    if (b.useGravity) {
      rigid.setFlags(rigid.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
      rigid.setGravity(ToBt(gravity));
    } else {
      rigid.setFlags(rigid.getFlags() | BT_DISABLE_WORLD_GRAVITY);
      rigid.setGravity(btVector3(0, 0, 0));
    }
    rigid.setCenterOfMassTransform(pose * Offset(b.com));
    // Swept tests keep small fast limbs (a ragdoll's head after the shot's push) from
    // passing through the floor in one step.
    rigid.setCcdMotionThreshold(0.5f * smallest);
    rigid.setCcdSweptSphereRadius(0.4f * smallest);

    b.group = group;
    b.mask = mask;
    UpdateMembership(b);
    // A change of mode here may make a jointed partner worth simulating, or not.
    for (JointId id : b.joints)
      if (JointRec* j = Get(id)) {
        if (BodyRec* other = Get(j->a == b.id ? j->b : j->a)) UpdateMembership(*other);
        RefreshJoint(*j);
      }
    for (ColliderId id : b.colliders)
      if (ColliderRec* c = Get(id)) RefreshObject(*c);
    UpdateHold(b);
  }

  bool HasMovableJoint(const BodyRec& b) const {
    for (JointId id : b.joints) {
      const JointRec* j = Get(id);
      if (!j) continue;
      const BodyRec* other = Get(j->a == b.id ? j->b : j->a);
      if (other && other->enabled && !other->kinematic) return true;
    }
    return false;
  }

  // A kinematic body with nothing solid on and no dynamic partner touches nothing (the
  // limbs of a live ragdoll): it stays out of the broadphase, and its pose is kept for
  // when it comes back.
  void UpdateMembership(BodyRec& b) {
    const bool idle = b.kinematic && b.children.empty() && !HasMovableJoint(b);
    const bool wanted = b.enabled && !idle;
    if (wanted == b.inWorld) return;
    Settle(b);
    if (wanted)
      AddBody(*b.rigid, b.group, b.mask);
    else
      RemoveBody(*b.rigid);
    b.inWorld = wanted;
    UpdateHold(b);
  }

  void PlaceAttachedObjects(BodyRec& b) {
    for (ColliderId id : b.colliders)
      if (ColliderRec* c = Get(id)) PlaceObject(*c);
  }

  void RefreshJoint(JointRec& j) {
    BodyRec* a = Get(j.a);
    BodyRec* b = Get(j.b);
    Settle(*a);  // a joint placed in the world reads both bodies' poses
    if (b) Settle(*b);
    const btTransform frameA = Offset(-a->com) * j.frameA;
    const btTransform frameB = b ? Offset(-b->com) * j.frameB : j.frameB;
    if (j.kind == JointKind::ConeTwist)
      static_cast<btConeTwistConstraint*>(j.constraint.get())->setFrames(frameA, frameB);
    else
      static_cast<btHingeConstraint*>(j.constraint.get())->setFrames(frameA, frameB);
    // Between two bodies that cannot move by force (kinematic, or the world) a joint has
    // nothing to do; leaving it out spares the solver the limbs of every live ragdoll.
    const bool movable = !a->kinematic || (b && !b->kinematic);
    const bool active = a->enabled && (!b || b->enabled) && movable;
    if (active && !j.inWorld) {
      world.addConstraint(j.constraint.get(), /*disableCollisionsBetweenLinkedBodies=*/true);
      j.inWorld = true;
    } else if (!active && j.inWorld) {
      world.removeConstraint(j.constraint.get());
      j.inWorld = false;
    }
  }

  // Refreshes a collider after a change, wherever it lives.
  void Refresh(ColliderRec& c) {
    if (BodyRec* b = Get(c.body))
      RefreshBody(*b);  // refreshes c's own object too
    else
      RefreshObject(c);
  }

  void RefreshAll() {
    overlapsStale = true;  // the layer table changed
    bodies.ForEach([&](BodyRec& b) { RefreshBody(b); });
    colliders.ForEach([&](ColliderRec& c) {
      if (c.body.IsNull()) RefreshObject(c);
    });
  }

  void Detach(ColliderRec& c) {
    BodyRec* b = Get(c.body);
    if (!b) return;
    c.pose = ToPose(OwnerTransform(c));
    c.body = {};
    std::erase(b->colliders, c.id);
    RefreshBody(*b);
    RefreshObject(c);
  }

  void ForgetContacts(ColliderId id) {
    std::erase_if(contacts, [&](const TriggerPair& p) { return p.first == id || p.second == id; });
  }

  JointId AddJoint(JointKind kind, BodyId aId, BodyId bId, const btMatrix3x3& basis, const glm::vec3& anchor,
                   const char* what) {
    BodyRec* a = Get(aId);
    BodyRec* b = bId.IsNull() ? nullptr : Get(bId);
    if (!a || (!bId.IsNull() && !b) || aId == bId) {
      spdlog::warn("physics: {} joint refused: a body is stale, or both sides are the same body", what);
      return {};
    }
    auto rec = std::make_unique<JointRec>();
    rec->kind = kind;
    rec->a = aId;
    rec->b = bId;
    rec->frameA = btTransform(basis, ToBt(anchor));
    const btTransform inWorld = BodyTransform(*a) * rec->frameA;
    rec->frameB = b ? BodyTransform(*b).inverse() * inWorld : inWorld;
    btRigidBody& rigidB = b ? *b->rigid : btTypedConstraint::getFixedBody();
    const btTransform frameA = Offset(-a->com) * rec->frameA;
    const btTransform frameB = b ? Offset(-b->com) * rec->frameB : rec->frameB;
    if (kind == JointKind::ConeTwist)
      rec->constraint = std::make_unique<btConeTwistConstraint>(*a->rigid, rigidB, frameA, frameB);
    else
      rec->constraint = std::make_unique<btHingeConstraint>(*a->rigid, rigidB, frameA, frameB);
    JointRec* raw = rec.get();
    const auto [index, generation] = joints.Insert(std::move(rec));
    raw->id = {index, generation};
    a->joints.push_back(raw->id);
    if (b) b->joints.push_back(raw->id);
    return raw->id;
  }

  struct TriggerQuery;
  const std::vector<TriggerEvent>& UpdateTriggers();

  struct RaycastCallback : btCollisionWorld::RayResultCallback {
    const Impl& impl;
    uint32_t layerMask;
    bool hitTriggers;
    const ColliderRec* hit = nullptr;
    btVector3 normal{0, 0, 0};

    RaycastCallback(const Impl& i, uint32_t mask, bool triggers) : impl(i), layerMask(mask), hitTriggers(triggers) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
      return (static_cast<uint32_t>(proxy->m_collisionFilterGroup) & layerMask) != 0;
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
      const ColliderRec* c =
          impl.ColliderOf(r.m_collisionObject, r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1);
      // Refusing a hit keeps the closest fraction, so the ray goes on looking behind it.
      if (!c || !((layerMask >> c->layer) & 1u) || (c->isTrigger && !hitTriggers)) return m_closestHitFraction;
      hit = c;
      m_closestHitFraction = r.m_hitFraction;
      m_collisionObject = r.m_collisionObject;
      normal = normalInWorldSpace ? r.m_hitNormalLocal
                                  : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
      return r.m_hitFraction;
    }
  };
};

namespace {

// The shape of a collision object (a box, capsule or sphere) placed at `pose`, as the
// overlap test measures it. Bullet's capsules stand along their Y axis.
RoundedShape Rounded(const btCollisionShape& shape, const btTransform& pose) {
  RoundedShape r;
  r.centre = ToGlm(pose.getOrigin());
  const btMatrix3x3& basis = pose.getBasis();
  for (int j = 0; j < 3; ++j) r.axes[j] = glm::vec3(basis[0][j], basis[1][j], basis[2][j]);
  switch (shape.getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
      const auto& box = static_cast<const btBoxShape&>(shape);
      r.core = RoundedShape::Core::Box;
      r.half = ToGlm(box.getHalfExtentsWithoutMargin());
      r.radius = box.getMargin();
      break;
    }
    case CAPSULE_SHAPE_PROXYTYPE: {
      const auto& capsule = static_cast<const btCapsuleShape&>(shape);
      r.core = RoundedShape::Core::Segment;
      r.half = glm::vec3(0.0f, capsule.getHalfHeight(), 0.0f);
      r.radius = capsule.getRadius();
      break;
    }
    default:  // a sphere
      r.radius = static_cast<const btSphereShape&>(shape).getRadius();
      break;
  }
  return r;
}

}  // namespace

// Collects, for one trigger, every collider whose bounds meet the trigger's and which
// it touches or overlaps and may interact with.
struct PhysicsWorld::Impl::TriggerQuery : btBroadphaseAabbCallback {
  const Impl& impl;
  const ColliderRec& trigger;
  RoundedShape shape;
  std::vector<TriggerPair>& out;

  TriggerQuery(const Impl& i, const ColliderRec& t, std::vector<TriggerPair>& o)
      : impl(i), trigger(t), shape(Rounded(*t.btShape, t.object->getWorldTransform())), out(o) {}

  bool process(const btBroadphaseProxy* proxy) override {
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (object == trigger.object.get()) return true;
    if (!(static_cast<uint32_t>(proxy->m_collisionFilterGroup) & impl.layers.Mask(trigger.layer))) return true;
    if (object->getUserIndex() == kOwnerCollider) {
      const auto* other = static_cast<const ColliderRec*>(object->getUserPointer());
      Test(other, *other->btShape, object->getWorldTransform());
    } else if (object->getUserIndex() == kOwnerBody &&
               object->getCollisionShape()->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
      const auto* compound = static_cast<const btCompoundShape*>(object->getCollisionShape());
      for (int i = 0; i < compound->getNumChildShapes(); ++i)
        Test(impl.ColliderOf(object, i), *compound->getChildShape(i),
             object->getWorldTransform() * compound->getChildTransform(i));
    }
    return true;
  }

  void Test(const ColliderRec* other, const btCollisionShape& otherShape, const btTransform& otherPose) {
    if (!other || other == &trigger || !impl.layers.Interact(trigger.layer, other->layer)) return;
    if (!trigger.body.IsNull() && trigger.body == other->body) return;  // parts of one body
    if (!Overlap(shape, Rounded(otherShape, otherPose))) return;
    TriggerPair pair;
    pair.lo = std::min(trigger.id.Key(), other->id.Key());
    pair.hi = std::max(trigger.id.Key(), other->id.Key());
    // Two triggers: the pair is named from the lower key, whichever found it.
    const bool otherFirst = other->isTrigger && other->id.Key() < trigger.id.Key();
    pair.first = otherFirst ? other->id : trigger.id;
    pair.second = otherFirst ? trigger.id : other->id;
    out.push_back(pair);
  }
};

const std::vector<TriggerEvent>& PhysicsWorld::Impl::UpdateTriggers() {
  events.clear();
  // Nothing in the world moved, came or went since the last measure (a crowd standing
  // on red): every overlap is as it was, and nothing began or ended.
  if (!overlapsStale) return events;
  overlapsStale = false;
  // The lists live between steps, so a steady step does not allocate.
  found.clear();
  colliders.ForEach([&](ColliderRec& c) {
    if (!c.isTrigger || !c.objectInWorld) return;
    TriggerQuery query(*this, c, found);
    btVector3 low;
    btVector3 high;
    c.btShape->getAabb(c.object->getWorldTransform(), low, high);
    broadphase.aabbTest(low, high, query);
  });
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());

  auto emit = [&](TriggerEventType type, const TriggerPair& p) {
    const ColliderRec* first = Get(p.first);
    const ColliderRec* second = Get(p.second);
    if (first && second) events.push_back({type, p.first, p.second, first->userValue, second->userValue});
  };
  changed.clear();
  std::set_difference(contacts.begin(), contacts.end(), found.begin(), found.end(), std::back_inserter(changed));
  for (const TriggerPair& p : changed) emit(TriggerEventType::Exit, p);
  changed.clear();
  std::set_difference(found.begin(), found.end(), contacts.begin(), contacts.end(), std::back_inserter(changed));
  for (const TriggerPair& p : changed) emit(TriggerEventType::Enter, p);
  std::swap(contacts, found);
  return events;
}

// ---- PhysicsWorld -------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : _impl(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

const std::vector<TriggerEvent>& PhysicsWorld::Step(float fixedDt) {
  Impl& m = *_impl;
  if (!(fixedDt > 0.0f)) {
    m.events.clear();
    return m.events;
  }
  // No sub-steps: the caller already slices time into fixed steps.
  m.world.stepSimulation(fixedDt, 0);
  m.moved.clear();
  m.bodies.ForEach([&](BodyRec& b) {
    if (!b.inWorld || b.kinematic) return;
    const bool active = b.rigid->isActive();
    if (active || b.reportedActive) {
      // The step integrated after its own bounds update: refresh them for the trigger
      // tests below and for queries until the next step.
      m.UpdateBounds(*b.rigid);
      m.PlaceAttachedObjects(b);
      m.moved.push_back({b.id, b.userValue, ToPose(m.BodyTransform(b))});
    }
    b.reportedActive = active;
  });
  return m.UpdateTriggers();
}

const std::vector<MovedBody>& PhysicsWorld::MovedBodies() const { return _impl->moved; }

glm::vec3 PhysicsWorld::Gravity() const { return _impl->gravity; }

void PhysicsWorld::SetGravity(const glm::vec3& gravity) {
  Impl& m = *_impl;
  m.gravity = gravity;
  m.world.setGravity(ToBt(gravity));
  // Bullet only hands the new gravity to awake bodies.
  m.bodies.ForEach([&](BodyRec& b) {
    if (!b.useGravity || b.kinematic) return;
    b.rigid->setGravity(ToBt(gravity));
    b.rigid->activate(true);
  });
}

const LayerTable& PhysicsWorld::Layers() const { return _impl->layers; }

void PhysicsWorld::SetLayerCollision(int a, int b, bool interact) {
  if (!LayerTable::IsValid(a) || !LayerTable::IsValid(b)) {
    spdlog::warn("physics: layer pair ({}, {}) is outside 0..31", a, b);
    return;
  }
  _impl->layers.SetInteract(a, b, interact);
  _impl->RefreshAll();
}

bool PhysicsWorld::LoadLayerMatrix(const nlohmann::json& data, std::string* error) {
  std::string message;
  if (!_impl->layers.LoadJson(data, &message)) {
    spdlog::error("physics: layer matrix: {}", message);
    if (error) *error = message;
    return false;
  }
  _impl->RefreshAll();
  return true;
}

// ---- bodies ----

BodyId PhysicsWorld::CreateBody(const BodyDef& def) {
  Impl& m = *_impl;
  auto rec = std::make_unique<BodyRec>();
  rec->mass = def.mass;
  if (!(std::isfinite(def.mass) && def.mass > 0.0f)) {
    spdlog::warn("physics: body mass {} is not positive; using 1 kg", def.mass);
    rec->mass = 1.0f;
  }
  rec->kinematic = def.isKinematic;
  rec->useGravity = def.useGravity;
  rec->userValue = def.userValue;
  rec->compound = std::make_unique<btCompoundShape>(/*enableDynamicAabbTree=*/false);
  btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, &rec->empty);
  info.m_friction = kFriction;
  info.m_linearDamping = std::clamp(def.linearDamping, 0.0f, 1.0f);
  info.m_angularDamping = std::clamp(def.angularDamping, 0.0f, 1.0f);
  rec->rigid = std::make_unique<btRigidBody>(info);
  rec->rigid->setUserIndex(kOwnerBody);
  rec->rigid->setUserPointer(rec.get());
  rec->rigid->setWorldTransform(ToBt(def.pose));
  BodyRec* raw = rec.get();
  const auto [index, generation] = m.bodies.Insert(std::move(rec));
  if (m.held.size() <= index) m.held.resize(index + 1);
  m.held[index] = {};
  raw->id = {index, generation};
  m.RefreshBody(*raw);
  m.MakeStepRoom();
  return raw->id;
}

void PhysicsWorld::DestroyBody(BodyId id) {
  Impl& m = *_impl;
  BodyRec* b = m.Get(id);
  if (!b) return;
  for (JointId joint : std::vector<JointId>(b->joints)) DestroyJoint(joint);
  const btTransform pose = m.BodyTransform(*b);
  if (b->inWorld) m.RemoveBody(*b->rigid);
  const std::vector<ColliderId> attached = std::move(b->colliders);
  m.bodies.Remove(id.index, id.generation);
  m.held[id.index] = {};
  for (ColliderId cid : attached) {
    ColliderRec* c = m.Get(cid);
    if (!c) continue;
    c->pose = ToPose(pose * ToBt(c->pose));
    c->body = {};
    m.RefreshObject(*c);
  }
}

bool PhysicsWorld::IsAlive(BodyId id) const { return _impl->Get(id) != nullptr; }

Pose PhysicsWorld::BodyPose(BodyId id) const {
  const BodyRec* b = _impl->Get(id);
  return b ? ToPose(_impl->BodyTransform(*b)) : Pose{};
}

void PhysicsWorld::SetBodyPose(BodyId id, const Pose& pose) {
  Impl& m = *_impl;
  BodyRec* b = m.Get(id);
  if (!b) return;
  // Decided from the slot's small record alone, without reading the body.
  if (m.held[id.index].holds) {
    m.Hold(id.index, pose);
    return;
  }
  m.Settle(*b);
  const btTransform target = ToBt(pose) * Offset(b->com);
  // A kinematic body already standing there since the last step would be set to what
  // it is, its bounds and attached colliders included (a crowd standing on red).
  if (b->kinematic && b->rigid->getWorldTransform() == target && b->rigid->getInterpolationWorldTransform() == target)
    return;
  // Sets the interpolation pose too, so a kinematic body gets no velocity from a jump.
  b->rigid->setCenterOfMassTransform(target);
  if (b->inWorld) m.UpdateBounds(*b->rigid);
  if (!b->kinematic) b->rigid->activate(true);
  m.PlaceAttachedObjects(*b);
}

bool PhysicsWorld::IsKinematic(BodyId id) const {
  const BodyRec* b = _impl->Get(id);
  return b && b->kinematic;
}

void PhysicsWorld::SetKinematic(BodyId id, bool kinematic) {
  BodyRec* b = _impl->Get(id);
  if (!b || b->kinematic == kinematic) return;
  b->kinematic = kinematic;
  _impl->RefreshBody(*b);
}

float PhysicsWorld::Mass(BodyId id) const {
  const BodyRec* b = _impl->Get(id);
  return b ? b->mass : 0.0f;
}

void PhysicsWorld::SetMass(BodyId id, float mass) {
  BodyRec* b = _impl->Get(id);
  if (!b) return;
  if (!(std::isfinite(mass) && mass > 0.0f)) {
    spdlog::warn("physics: body mass {} is not positive; keeping {} kg", mass, b->mass);
    return;
  }
  b->mass = mass;
  _impl->RefreshBody(*b);
}

bool PhysicsWorld::UsesGravity(BodyId id) const {
  const BodyRec* b = _impl->Get(id);
  return b && b->useGravity;
}

void PhysicsWorld::SetUseGravity(BodyId id, bool useGravity) {
  BodyRec* b = _impl->Get(id);
  if (!b || b->useGravity == useGravity) return;
  b->useGravity = useGravity;
  _impl->RefreshBody(*b);
}

bool PhysicsWorld::IsBodyEnabled(BodyId id) const {
  const BodyRec* b = _impl->Get(id);
  return b && b->enabled;
}

void PhysicsWorld::SetBodyEnabled(BodyId id, bool enabled) {
  BodyRec* b = _impl->Get(id);
  if (!b || b->enabled == enabled) return;
  b->enabled = enabled;
  _impl->RefreshBody(*b);
}

uint64_t PhysicsWorld::BodyUserValue(BodyId id) const {
  const BodyRec* b = _impl->Get(id);
  return b ? b->userValue : 0;
}

void PhysicsWorld::AddImpulse(BodyId id, const glm::vec3& impulse) {
  BodyRec* b = _impl->Get(id);
  if (!b || b->kinematic) return;
  b->rigid->activate(true);
  b->rigid->applyCentralImpulse(ToBt(impulse));
}

glm::vec3 PhysicsWorld::LinearVelocity(BodyId id) const {
  const BodyRec* b = _impl->Get(id);
  return b && !b->kinematic ? ToGlm(b->rigid->getLinearVelocity()) : glm::vec3(0.0f);
}

void PhysicsWorld::SetLinearVelocity(BodyId id, const glm::vec3& velocity) {
  BodyRec* b = _impl->Get(id);
  if (!b || b->kinematic) return;
  b->rigid->activate(true);
  b->rigid->setLinearVelocity(ToBt(velocity));
}

glm::vec3 PhysicsWorld::AngularVelocity(BodyId id) const {
  const BodyRec* b = _impl->Get(id);
  return b && !b->kinematic ? ToGlm(b->rigid->getAngularVelocity()) : glm::vec3(0.0f);
}

void PhysicsWorld::SetAngularVelocity(BodyId id, const glm::vec3& velocity) {
  BodyRec* b = _impl->Get(id);
  if (!b || b->kinematic) return;
  b->rigid->activate(true);
  b->rigid->setAngularVelocity(ToBt(velocity));
}

bool PhysicsWorld::IsSleeping(BodyId id) const {
  const BodyRec* b = _impl->Get(id);
  return b && b->rigid->getActivationState() == ISLAND_SLEEPING;
}

void PhysicsWorld::WakeUp(BodyId id) {
  BodyRec* b = _impl->Get(id);
  if (b && !b->kinematic) b->rigid->activate(true);
}

void PhysicsWorld::Sleep(BodyId id) {
  BodyRec* b = _impl->Get(id);
  if (!b || b->kinematic) return;
  b->rigid->setLinearVelocity(btVector3(0, 0, 0));
  b->rigid->setAngularVelocity(btVector3(0, 0, 0));
  b->rigid->setActivationState(ISLAND_SLEEPING);
}

// ---- colliders ----

ColliderId PhysicsWorld::CreateCollider(const ColliderDef& def) {
  Impl& m = *_impl;
  if (!def.body.IsNull() && !m.Get(def.body)) {
    spdlog::warn("physics: collider refused: its body is stale");
    return {};
  }
  const ShapeDef shape = Sanitized(def.shape);
  std::shared_ptr<btCollisionShape> btShape = m.Shape(shape);
  // A record kept by ReserveCollider, the one kept for this shape when there is one.
  std::unique_ptr<ColliderRec> rec =
      m.colliders.TakeSpare([&](const ColliderRec& spare) { return spare.btShape == btShape; });
  if (rec)
    m.ReleaseShape(rec->btShape, rec->shape);
  else
    rec = std::make_unique<ColliderRec>();
  rec->shape = shape;
  rec->btShape = std::move(btShape);
  rec->isTrigger = def.isTrigger;
  rec->enabled = def.enabled;
  rec->layer = def.layer;
  if (!LayerTable::IsValid(def.layer)) {
    spdlog::warn("physics: collider layer {} is outside 0..31; using Default", def.layer);
    rec->layer = PhysicsLayer::Default;
  }
  rec->userValue = def.userValue;
  rec->body = def.body;
  rec->pose = def.pose;
  ColliderRec* raw = rec.get();
  const auto [index, generation] = m.colliders.Insert(std::move(rec));
  raw->id = {index, generation};
  if (BodyRec* b = m.Get(raw->body)) b->colliders.push_back(raw->id);
  m.Refresh(*raw);
  m.MakeStepRoom();
  return raw->id;
}

void PhysicsWorld::DestroyCollider(ColliderId id) {
  Impl& m = *_impl;
  ColliderRec* c = m.Get(id);
  if (!c) return;
  if (c->objectInWorld) m.RemoveObject(*c->object);
  const BodyId body = c->body;
  // The shape goes after the body's compound has let go of it.
  std::shared_ptr<btCollisionShape> shape = std::move(c->btShape);
  const ShapeDef def = c->shape;
  m.ForgetContacts(id);
  m.colliders.Remove(id.index, id.generation);
  if (BodyRec* b = m.Get(body)) {
    std::erase(b->colliders, id);
    m.RefreshBody(*b);
  }
  m.ReleaseShape(shape, def);
}

void PhysicsWorld::ReserveCollider(const ColliderDef& def) {
  Impl& m = *_impl;
  auto spare = std::make_unique<ColliderRec>();
  spare->shape = Sanitized(def.shape);
  spare->btShape = m.Shape(spare->shape);
  m.colliders.KeepSpare(std::move(spare));
  m.MakeStepRoom();
  if (BodyRec* b = m.Get(def.body)) {
    MakeRoom(b->colliders, b->colliders.size() + 1);
    MakeRoom(b->children, b->colliders.size() + 1);
  }
}

size_t PhysicsWorld::ColliderSlotBound() const { return _impl->colliders.SlotBound(); }

bool PhysicsWorld::IsAlive(ColliderId id) const { return _impl->Get(id) != nullptr; }

bool PhysicsWorld::IsColliderEnabled(ColliderId id) const {
  const ColliderRec* c = _impl->Get(id);
  return c && c->enabled;
}

void PhysicsWorld::SetColliderEnabled(ColliderId id, bool enabled) {
  ColliderRec* c = _impl->Get(id);
  if (!c || c->enabled == enabled) return;
  c->enabled = enabled;
  _impl->Refresh(*c);
}

bool PhysicsWorld::IsTrigger(ColliderId id) const {
  const ColliderRec* c = _impl->Get(id);
  return c && c->isTrigger;
}

void PhysicsWorld::SetTrigger(ColliderId id, bool isTrigger) {
  ColliderRec* c = _impl->Get(id);
  if (!c || c->isTrigger == isTrigger) return;
  c->isTrigger = isTrigger;
  _impl->Refresh(*c);
}

int PhysicsWorld::ColliderLayer(ColliderId id) const {
  const ColliderRec* c = _impl->Get(id);
  return c ? c->layer : PhysicsLayer::Default;
}

void PhysicsWorld::SetColliderLayer(ColliderId id, int layer) {
  ColliderRec* c = _impl->Get(id);
  if (!c) return;
  if (!LayerTable::IsValid(layer)) {
    spdlog::warn("physics: collider layer {} is outside 0..31; keeping {}", layer, c->layer);
    return;
  }
  if (c->layer == layer) return;
  c->layer = layer;
  _impl->Refresh(*c);
}

ShapeDef PhysicsWorld::ColliderShape(ColliderId id) const {
  const ColliderRec* c = _impl->Get(id);
  return c ? c->shape : ShapeDef{};
}

void PhysicsWorld::SetColliderShape(ColliderId id, const ShapeDef& shape) {
  Impl& m = *_impl;
  ColliderRec* c = m.Get(id);
  if (!c) return;
  // The old shape leaves the world (and its body's compound) before it is freed.
  if (c->objectInWorld) {
    m.RemoveObject(*c->object);
    c->objectInWorld = false;
  }
  std::shared_ptr<btCollisionShape> old = std::move(c->btShape);
  const ShapeDef oldDef = c->shape;
  c->shape = Sanitized(shape);
  c->btShape = m.Shape(c->shape);
  if (c->object) c->object->setCollisionShape(c->btShape.get());
  m.Refresh(*c);
  m.ReleaseShape(old, oldDef);
}

uint64_t PhysicsWorld::ColliderUserValue(ColliderId id) const {
  const ColliderRec* c = _impl->Get(id);
  return c ? c->userValue : 0;
}

Pose PhysicsWorld::ColliderPose(ColliderId id) const {
  const ColliderRec* c = _impl->Get(id);
  return c ? ToPose(_impl->OwnerTransform(*c)) : Pose{};
}

void PhysicsWorld::SetColliderPose(ColliderId id, const Pose& pose) {
  Impl& m = *_impl;
  ColliderRec* c = m.Get(id);
  if (!c) return;
  BodyRec* b = m.Get(c->body);
  if (!b) {
    c->pose = pose;
    m.PlaceObject(*c);
    return;
  }
  c->pose = ToPose(m.BodyTransform(*b).inverse() * ToBt(pose));
  if (c->isTrigger)
    m.PlaceObject(*c);
  else
    m.RefreshBody(*b);
}

BodyId PhysicsWorld::ColliderBody(ColliderId id) const {
  const ColliderRec* c = _impl->Get(id);
  return c ? c->body : BodyId{};
}

void PhysicsWorld::AttachCollider(ColliderId id, BodyId bodyId, const Pose& localPose) {
  Impl& m = *_impl;
  ColliderRec* c = m.Get(id);
  BodyRec* b = m.Get(bodyId);
  if (!c || !b) return;
  m.Detach(*c);
  c->body = bodyId;
  c->pose = localPose;
  b->colliders.push_back(id);
  m.RefreshBody(*b);
}

void PhysicsWorld::DetachCollider(ColliderId id) {
  if (ColliderRec* c = _impl->Get(id)) _impl->Detach(*c);
}

// ---- joints ----

JointId PhysicsWorld::CreateConeTwistJoint(const ConeTwistJointDef& def) {
  // Bullet twists about the frame's X axis and swings about its Z (1) and Y (2) axes.
  btVector3 x = ToBt(def.twistAxis);
  if (x.length2() < 1e-12f) x = btVector3(1, 0, 0);
  x.normalize();
  btVector3 y = ToBt(def.swingAxis);
  y -= x * x.dot(y);
  if (y.length2() < 1e-12f) {
    btVector3 unused;
    btPlaneSpace1(x, y, unused);
  }
  y.normalize();
  const btVector3 z = x.cross(y);
  const btMatrix3x3 basis(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
  const JointId id = _impl->AddJoint(JointKind::ConeTwist, def.bodyA, def.bodyB, basis, def.anchor, "cone-twist");
  if (JointRec* j = _impl->Get(id)) {
    static_cast<btConeTwistConstraint*>(j->constraint.get())->setLimit(def.swingSpan1, def.swingSpan2, def.twistSpan);
    _impl->RefreshJoint(*j);
  }
  return id;
}

JointId PhysicsWorld::CreateHingeJoint(const HingeJointDef& def) {
  // Bullet's hinge turns about the frame's Z axis.
  btVector3 z = ToBt(def.axis);
  if (z.length2() < 1e-12f) z = btVector3(1, 0, 0);
  z.normalize();
  btVector3 x;
  btVector3 y;
  btPlaneSpace1(z, x, y);
  const btMatrix3x3 basis(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
  const JointId id = _impl->AddJoint(JointKind::Hinge, def.bodyA, def.bodyB, basis, def.anchor, "hinge");
  if (JointRec* j = _impl->Get(id)) {
    if (def.useLimits) static_cast<btHingeConstraint*>(j->constraint.get())->setLimit(def.lowerLimit, def.upperLimit);
    _impl->RefreshJoint(*j);
  }
  return id;
}

void PhysicsWorld::DestroyJoint(JointId id) {
  Impl& m = *_impl;
  JointRec* j = m.Get(id);
  if (!j) return;
  if (j->inWorld) m.world.removeConstraint(j->constraint.get());
  if (BodyRec* a = m.Get(j->a)) std::erase(a->joints, id);
  if (BodyRec* b = m.Get(j->b)) std::erase(b->joints, id);
  m.joints.Remove(id.index, id.generation);
  ++m.jointsGone;
}

bool PhysicsWorld::IsAlive(JointId id) const { return _impl->Get(id) != nullptr; }

uint64_t PhysicsWorld::JointsGone() const { return _impl->jointsGone; }

// ---- queries ----

std::optional<RaycastHit> PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                                uint32_t layerMask, QueryTriggers triggers) const {
  const float length = glm::length(direction);
  if (!(length > 1e-12f) || !std::isfinite(length) || !(maxDistance > 0.0f)) return std::nullopt;
  const float distance = std::min(maxDistance, kFarRay);
  const glm::vec3 unit = direction / length;
  const btVector3 from = ToBt(origin);
  const btVector3 to = ToBt(origin + unit * distance);
  const bool hitTriggers =
      triggers == QueryTriggers::UseGlobal ? _impl->queriesHitTriggers : triggers == QueryTriggers::Collide;
  Impl::RaycastCallback callback(*_impl, layerMask, hitTriggers);
  _impl->world.rayTest(from, to, callback);
  if (!callback.hit) return std::nullopt;
  RaycastHit hit;
  hit.collider = callback.hit->id;
  hit.userValue = callback.hit->userValue;
  hit.distance = callback.m_closestHitFraction * distance;
  hit.point = origin + unit * hit.distance;
  hit.normal = callback.normal.length2() > 0 ? ToGlm(callback.normal.normalized()) : -unit;
  return hit;
}

bool PhysicsWorld::QueriesHitTriggers() const { return _impl->queriesHitTriggers; }
void PhysicsWorld::SetQueriesHitTriggers(bool hit) { _impl->queriesHitTriggers = hit; }

size_t PhysicsWorld::BodyCount() const { return _impl->bodies.Count(); }
size_t PhysicsWorld::ColliderCount() const { return _impl->colliders.Count(); }
size_t PhysicsWorld::JointCount() const { return _impl->joints.Count(); }

}  // namespace engine
