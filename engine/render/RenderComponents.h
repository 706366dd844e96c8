#pragma once
// The components that bridge scene objects to the renderer, and their registration
// under the type names content uses: MeshRenderer, MeshGroup, Camera, DirectionalLight, Fog,
// ParticleSystem, TrailRenderer, SpriteRenderer. Materials ("Materials/X") and mesh
// assets ("Meshes/X") load through the resource store without a loader of their own.

#include "engine/core/ComponentRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/DirectionalLight.h"
#include "engine/render/Fog.h"
#include "engine/render/MeshGroup.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TrailRenderer.h"

namespace engine {

void RegisterRenderComponents(ComponentRegistry& registry);

}  // namespace engine
