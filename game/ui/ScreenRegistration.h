#pragma once
// Makes the screens, their controller, the pictures, the prompt's pulse and the
// screens' showcase known to content by their type names.
namespace engine {
class ComponentRegistry;
}

void RegisterScreenComponents(engine::ComponentRegistry& registry);
