#pragma once
// Registers the crowd's movement, animation and camera components by their content names.
namespace engine {
class ComponentRegistry;
}

void RegisterCrowdMovementComponents(engine::ComponentRegistry& registry);
