#pragma once
// Makes the crowd's health, death, ragdoll and splash components known to content.
namespace engine {
class ComponentRegistry;
}

// PlayerHealth, PlayerDeath, PlayerRagdoll, EnemyRagdoll, CharacterEffect, Splash, and the
// RagdollShowcase of the "Ragdolls" scene.
void RegisterCrowdHealthComponents(engine::ComponentRegistry& registry);
