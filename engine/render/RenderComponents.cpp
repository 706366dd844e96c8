/*
 * Hands each render component type to the caller's registry as a template argument alone, passing
 * no name; a new type needs its own line.
 */
#include "engine/render/RenderComponents.h"

namespace engine {

void RegisterRenderComponents(ComponentRegistry& registry) {
  registry.Register<MeshRenderer>();
  registry.Register<MeshGroup>();
  registry.Register<Camera>();
  registry.Register<DirectionalLight>();
  registry.Register<Fog>();
  registry.Register<ParticleSystem>();
  registry.Register<TrailRenderer>();
  registry.Register<SpriteRenderer>();
}

}  // namespace engine
