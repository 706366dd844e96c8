#pragma once
// Registers the services' components (audio, haptics, analytics) with the content loader.
namespace engine {
class ComponentRegistry;
}

void RegisterServicesComponents(engine::ComponentRegistry& registry);
