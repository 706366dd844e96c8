/*
 * Registers the concrete collider, body and joint classes; the Collider and Joint bases are left
 * out because they are abstract and cannot be created.
 */
#include "engine/physics/PhysicsRegistration.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joints.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

void RegisterPhysicsComponents(ComponentRegistry& registry) {
  registry.Register<BoxCollider>();
  registry.Register<CapsuleCollider>();
  registry.Register<SphereCollider>();
  registry.Register<Rigidbody>();
  registry.Register<CharacterJoint>();
  registry.Register<HingeJoint>();
}

}  // namespace engine
