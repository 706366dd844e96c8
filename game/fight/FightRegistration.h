#pragma once
// Makes the fight and finish components known to content by their type names.
namespace engine {
class ComponentRegistry;
}

void RegisterFightComponents(engine::ComponentRegistry& registry);
