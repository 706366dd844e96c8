#pragma once
// Makes the light, doll and sniper components known to content by their type names.
namespace engine {
class ComponentRegistry;
}

void RegisterLightComponents(engine::ComponentRegistry& registry);
