#pragma once
// Makes the bullet and pool components known to content.
namespace engine {
class ComponentRegistry;
}

// BulletMoving, BulletDestroy, PoolController.
void RegisterLightPoolComponents(engine::ComponentRegistry& registry);
