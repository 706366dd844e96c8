#pragma once
// The level flow's components and the save store, by the names content uses.
namespace engine {
class ComponentRegistry;
}

void RegisterCoreComponents(engine::ComponentRegistry& registry);
