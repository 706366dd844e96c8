#pragma once
// The frame's 3D drawing (step 11, windowed runs only): in its Render step it clears
// the window and draws the world from the main camera with the scene's light and fog,
// every mesh renderer (batched by shape and material, culled to the view), blob
// shadows, faces, sprites, particles and trails. It does not swap: subsystems added
// after it (the interface) draw on top in the same frame, and the window's owner
// presents the frame once the engine's frame is over.
//
// The render components register here while they are enabled, so a frame walks only
// what can be drawn; those enabled before the system existed are found when it is
// made. Headless runs create no RenderSystem and the components keep to their data.
// Needs the window's GL context current for its whole life.

#include <glm/vec4.hpp>

#include <array>
#include <memory>
#include <vector>

#include "engine/core/Subsystem.h"
#include "engine/render/PrimitiveCache.h"
#include "engine/render/Renderer.h"

namespace engine {

class Camera;
class DirectionalLight;
class Engine;
class Fog;
class MeshRenderer;
class ParticleSystem;
class SpriteRenderer;
class TrailRenderer;
class Window;

class RenderSystem final : public Subsystem {
 public:
  RenderSystem(Engine& engine, Window& window);
  ~RenderSystem() override;
  RenderSystem(const RenderSystem&) = delete;
  RenderSystem& operator=(const RenderSystem&) = delete;

  // The engine's render system; none in headless runs.
  static RenderSystem* Of(Engine& engine);

  void Render() override;

  Camera* ActiveCamera() const;
  Window& GetWindow() const { return _window; }
  Renderer& GetRenderer() { return *_renderer; }
  // Shared with 2D drawing, so one upload of a texture serves both.
  const std::shared_ptr<GpuCache>& Cache() const { return _renderer->Cache(); }
  const RenderStats& Stats() const { return _renderer->Stats(); }
  // Behind everything when there is no camera and no fog.
  void SetDefaultBackground(glm::vec4 color) { _defaultBackground = color; }

  // Registration, from the components' OnEnable and OnDisable.
  void Add(MeshRenderer& r);
  void Remove(MeshRenderer& r);
  void Add(Camera& c);
  void Remove(Camera& c);
  void Add(DirectionalLight& l);
  void Remove(DirectionalLight& l);
  void Add(Fog& f);
  void Remove(Fog& f);
  void Add(ParticleSystem& p);
  void Remove(ParticleSystem& p);
  void Add(TrailRenderer& t);
  void Remove(TrailRenderer& t);
  void Add(SpriteRenderer& s);
  void Remove(SpriteRenderer& s);
  std::size_t MeshRendererCount() const { return _meshes.size(); }

 private:
  void DrawMeshes(const std::array<glm::vec4, 6>& frustum);
  void DrawSprites();
  const std::shared_ptr<const Mesh>& ResolveMesh(MeshRenderer& r);
  const std::shared_ptr<const Texture>& ResolveTexture(SpriteRenderer& s);

  Engine& _engine;
  Window& _window;
  std::unique_ptr<Renderer> _renderer;
  PrimitiveCache _primitives;
  std::shared_ptr<const Material> _defaultMaterial;  // plain white, for renderers without one
  std::shared_ptr<const Mesh> _eyeMesh;
  std::shared_ptr<Material> _eyeMaterial;            // colour set per eye through the tint
  std::vector<std::shared_ptr<const Texture>> _splashes;  // by seed, made on first use
  std::shared_ptr<const Texture> _disc;
  std::shared_ptr<const Texture> _white;
  glm::vec4 _defaultBackground{0.93f, 0.84f, 0.70f, 1.0f};
  int _framesSincePrune = 0;

  std::vector<MeshRenderer*> _meshes;
  std::vector<Camera*> _cameras;
  std::vector<DirectionalLight*> _lights;
  std::vector<Fog*> _fogs;
  std::vector<ParticleSystem*> _particles;
  std::vector<TrailRenderer*> _trails;
  std::vector<SpriteRenderer*> _sprites;
};

}  // namespace engine
