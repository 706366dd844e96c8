#pragma once
// Draws one 3D frame from per-frame submissions: BeginFrame with the camera, then any
// number of Draw* calls (in any order), then EndFrame, which clears and draws in
// passes: opaque meshes grouped by mesh and material and drawn instanced; blob
// shadows; ground decals (splashes); blended meshes far to near; camera-facing
// sprites; trails. Lighting is one warm directional light with a hemisphere ambient;
// fog is linear and per fragment. EndFrame leaves the frame unswapped, so later
// drawing (the interface) lands on top. Needs the GL context current for its whole life.

#include "engine/render/DrawList.h"
#include "engine/render/GpuCache.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <memory>
#include <vector>

namespace engine {

class ParticleSimulation;
class Shader;
class Trail;

struct RenderStats {
  int drawCalls = 0;
  int instances = 0;
  std::size_t triangles = 0;
};

class Renderer {
 public:
  explicit Renderer(std::shared_ptr<GpuCache> cache = nullptr);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  void SetClearColor(glm::vec4 color) { _clearColor = color; }
  glm::vec4 ClearColor() const { return _clearColor; }
  void SetFog(const FogSettings& fog) { _fog = fog; }
  const FogSettings& GetFog() const { return _fog; }
  void SetLight(const LightSettings& light) { _light = light; }
  const LightSettings& GetLight() const { return _light; }

  void BeginFrame(const CameraView& camera, glm::ivec2 viewportPixels);
  // `tint` multiplies the material's _Color for this object only.
  void DrawMesh(const std::shared_ptr<const Mesh>& mesh, const std::shared_ptr<const Material>& material,
                const glm::mat4& model, glm::vec4 tint = {1.0f, 1.0f, 1.0f, 1.0f});
  // A soft dark disc on the ground under an object; `groundPoint` is on the ground.
  void DrawBlobShadow(glm::vec3 groundPoint, float radius, float opacity = 0.35f);
  void DrawSprite(const std::shared_ptr<const Texture>& texture, const glm::mat4& model,
                  glm::vec4 tint = {1.0f, 1.0f, 1.0f, 1.0f}, SpriteFacing facing = SpriteFacing::Ground);
  void DrawParticles(const ParticleSimulation& particles);
  void DrawTrail(const Trail& trail);
  // Clears to the clear colour and draws everything submitted since BeginFrame.
  void EndFrame();
  // Only clears the viewport: a frame with nothing to look through.
  void Clear(glm::ivec2 viewportPixels);

  const RenderStats& Stats() const { return _stats; }  // of the last EndFrame
  const std::shared_ptr<GpuCache>& Cache() const { return _cache; }
  const DrawList& List() const { return _list; }
  glm::vec3 CameraPosition() const { return _cameraPosition; }

 private:
  void DrawMeshBatch(const std::shared_ptr<const Mesh>& mesh, const Material& material, std::size_t first,
                     std::size_t count);
  void DrawSpriteRun(const DrawList::SpriteRun& run, bool fadeInFog);
  void BindInstances(std::size_t firstInstance);
  void SetFrameUniforms(Shader& shader);

  std::shared_ptr<GpuCache> _cache;
  std::unique_ptr<Shader> _litShader;
  std::unique_ptr<Shader> _spriteShader;
  std::unique_ptr<Shader> _trailShader;
  unsigned _instanceBuffer = 0;
  std::size_t _instanceCapacity = 0;  // instances the GL buffer holds
  unsigned _trailArray = 0;
  unsigned _trailBuffer = 0;
  std::shared_ptr<const Mesh> _quad;  // sprites and shadows
  std::shared_ptr<const Mesh> _particleCube;
  std::shared_ptr<const Material> _particleMaterial;
  std::shared_ptr<const Texture> _shadowTexture;

  glm::vec4 _clearColor{0.96f, 0.87f, 0.72f, 1.0f};
  FogSettings _fog;
  LightSettings _light;
  CameraView _camera;
  glm::vec3 _cameraPosition{0.0f};
  glm::ivec2 _viewport{0};
  bool _inFrame = false;
  bool _reportedGlError = false;
  DrawList _list;
  std::vector<TrailVertex> _trailScratch;  // one trail's ribbon while it is built
  RenderStats _stats;
};

}  // namespace engine
