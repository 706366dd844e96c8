#pragma once
// The frame's 3D drawing (step 11, windowed runs only): in its Render step it clears
// the window and draws the world from the main camera with the scene's light and fog,
// every mesh renderer (batched by shape and material, culled to the view), blob
// shadows, faces, sprites, particles and trails. It does not swap: subsystems added
// after it (the interface) draw on top in the same frame, and the window's owner
// presents the frame once the engine's frame is over.
//
// A frame walks the engine's sets of enabled render components, so it touches only
// what can be drawn. Headless runs create no RenderSystem and the components keep to
// their data.
// Needs the window's GL context current for its whole life.

#include <glm/vec4.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/ComponentSet.h"
#include "engine/core/Subsystem.h"
#include "engine/render/DynamicResolution.h"
#include "engine/render/PrimitiveCache.h"
#include "engine/render/Renderer.h"

namespace engine {

class Camera;
class DirectionalLight;
class Engine;
class Fog;
class MeshGroup;
class MeshRenderer;
class ParticleSystem;
class SpriteRenderer;
class TrailRenderer;
class Window;

class RenderSystem final : public Subsystem {
 public:
  static constexpr SubsystemSlot kSlot = SubsystemSlot::Render;

  RenderSystem(Engine& engine, Window& window);
  ~RenderSystem() override;
  RenderSystem(const RenderSystem&) = delete;
  RenderSystem& operator=(const RenderSystem&) = delete;

  void Render() override;

  Camera* ActiveCamera() const;  // Camera::Main
  Window& GetWindow() const { return _window; }
  Renderer& GetRenderer() { return *_renderer; }
  // Shared with 2D drawing, so one upload of a texture serves both.
  const std::shared_ptr<GpuCache>& Cache() const { return _renderer->Cache(); }
  const RenderStats& Stats() const { return _renderer->Stats(); }
  // While on, the world is drawn at fewer pixels (never under half) while the frames
  // shown miss their rate, and scaled up to the window; the interface stays sharp.
  // Off by default, so screenshots and tests draw at full size. While on, the programs
  // for the smaller picture and the window are built ahead (Renderer::SetWarmAhead).
  void SetDynamicResolution(bool on);
  bool HasDynamicResolution() const { return _dynamicResolution; }
  // The real time of the frame just shown (from one frame's release to the next) and
  // the time a frame may take, in seconds: what the fallback decides from.
  void FrameShown(double seconds, double budgetSeconds);
  // While on (the default), a character's rounded parts (below a MeshGroup) are drawn as
  // plain boxes beyond the distance where their rounding spans a pixel or less of the
  // window, so a far crowd costs llvmpipe fewer triangles for the same picture but for
  // single pixels at its edges; near characters are drawn as they are.
  void SetLowDetail(bool on) { _lowDetail = on; }
  // Behind everything when there is no camera and no fog.
  void SetDefaultBackground(glm::vec4 color) { _defaultBackground = color; }

  std::size_t MeshRendererCount() const { return _meshes.Size(); }

 private:
  void DrawMeshes(const CameraView& view, glm::ivec2 drawable);
  void PickDetail(MeshGroup& group, float pixelsAtOne) const;  // each part's form for this frame
  void DrawSprites();
  const std::shared_ptr<const Mesh>& ResolveMesh(MeshRenderer& r);
  MeshGroup* GroupOf(MeshRenderer& r);  // the enabled group it is a part of, or none
  const std::shared_ptr<const Texture>& ResolveTexture(SpriteRenderer& s);

  Engine& _engine;
  Window& _window;
  std::unique_ptr<Renderer> _renderer;
  PrimitiveCache _primitives;
  std::shared_ptr<const Material> _defaultMaterial;  // plain white, for renderers without one
  std::shared_ptr<const Mesh> _eyeMesh;
  std::shared_ptr<Material> _eyeMaterial;                 // colour set per eye through the tint
  std::vector<std::shared_ptr<const Texture>> _splashes;  // by seed, made on first use
  std::shared_ptr<const Texture> _disc;
  std::shared_ptr<const Texture> _white;
  glm::vec4 _defaultBackground{0.93f, 0.84f, 0.70f, 1.0f};
  int _framesSincePrune = 0;
  bool _dynamicResolution = false;
  bool _lowDetail = true;
  DynamicResolution _resolution;
  std::uint64_t _frame = 0;         // frames drawn, to tell this frame's gathering of a group's parts
  std::vector<MeshGroup*> _groups;  // the groups with parts this frame, in the order their first part came

  ComponentSet<MeshRenderer>& _meshes;
  ComponentSet<DirectionalLight>& _lights;
  ComponentSet<Fog>& _fogs;
  ComponentSet<ParticleSystem>& _particles;
  ComponentSet<TrailRenderer>& _trails;
  ComponentSet<SpriteRenderer>& _sprites;
};

}  // namespace engine
