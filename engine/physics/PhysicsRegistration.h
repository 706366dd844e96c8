#pragma once
// Makes the physics components known to content by their type names.
namespace engine {

class ComponentRegistry;

// BoxCollider, CapsuleCollider, SphereCollider, Rigidbody, CharacterJoint, HingeJoint.
void RegisterPhysicsComponents(ComponentRegistry& registry);

}  // namespace engine
