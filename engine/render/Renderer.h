#pragma once
// Draws one 3D frame from per-frame submissions: BeginFrame with the camera, then any
// number of Draw* calls (in any order), then EndFrame, which clears and draws in
// passes: opaque meshes, one instanced draw per mesh (a group of parts through one
// merged mesh, one draw for all groups alike), near first; blob shadows;
// ground decals (splashes); blended meshes far to near; camera-facing sprites;
// trails. Lighting is one warm directional light with a hemisphere ambient, worked
// out per vertex on meshes of flat triangles only and per fragment on meshes with
// curved ones; fog is linear by distance, per fragment. Below a resolution scale of 1
// the world is drawn into a smaller picture and scaled up to the window. EndFrame
// leaves the frame unswapped, so later drawing (the interface) lands on top at full
// size. Needs the GL context current for its whole life.

#include "engine/render/DrawList.h"
#include "engine/render/GpuCache.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class ParticleSimulation;
class Shader;
class Trail;

struct RenderStats {
  int drawCalls = 0;     // the scaling up of a smaller picture counts as one
  int stateChanges = 0;  // GL calls that set state between draws: programs, uniforms,
                         // vertex arrays and instance slices, pictures, switches
  int instances = 0;
  std::size_t triangles = 0;
  glm::ivec2 resolution{0};  // the pixels the world was drawn at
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
  // The parts of one object drawn as one (DrawList::AddGroup): looks the same as a
  // DrawMesh per part.
  void DrawGroup(const DrawList::MeshPart* parts, std::size_t count);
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

  // The world's pixels as a share of the window's, per side: 1 draws at full size,
  // below it into a smaller picture (never under MinResolutionScale, half the pixels).
  static constexpr float MinResolutionScale = 0.70711f;
  void SetResolutionScale(float scale);
  float ResolutionScale() const { return _resolutionScale; }
  // While on, each kind of draw (a program with its pass's blending and depth, a sprite
  // picture's format and filter) is built for the window and for a smaller picture in
  // the frame that first draws it, whichever of the two that frame draws into. llvmpipe
  // builds its programs for each framebuffer format, blending and depth state, at the
  // first draw that needs them: without this the first frame at a smaller picture took
  // 200 to 380 ms building them all, and so did the first at full size after a start at
  // fewer pixels. A frame at full size draws the kinds new to the smaller picture once
  // more, after the window's world, into a tiny one of the smaller picture's formats,
  // never shown. The scale-up's program is built on a pixel of the window before the
  // window's clear covers it: in the second frame without a world (Clear: a loading
  // screen), or else in the first world frame at full size. A frame at fewer pixels draws the kinds new to
  // the window onto one pixel of it before the scale-up covers the window. So a change
  // of scale builds nothing and costs about an ordinary frame. Off by default; the
  // fallback to fewer pixels turns it on.
  void SetWarmAhead(bool on) { _warmAhead = on; }

  const RenderStats& Stats() const { return _stats; }  // of the last EndFrame
  const std::shared_ptr<GpuCache>& Cache() const { return _cache; }
  const DrawList& List() const { return _list; }
  glm::vec3 CameraPosition() const { return _cameraPosition; }

 private:
  struct Target {
    unsigned framebuffer = 0;
    unsigned color = 0;  // a texture, read by the scale-up
    unsigned depth = 0;
    glm::ivec2 size{0};
  };
  // `pass` is the kind of draw of the pass (DrawKind::Opaque or Blended).
  void DrawMeshBatch(const std::shared_ptr<const Mesh>& mesh, Shading shading, std::size_t first, std::size_t count,
                     std::uint32_t pass);
  void DrawMergedBatch(const DrawList::MeshBatch& batch);  // a merged mesh's groups, by the parts program
  void UploadParts();                                      // the list's group parts as the parts program reads them
  // No picture: blob shadows. `pass` is DrawKind::Decal or Billboard.
  void DrawSpriteRun(const DrawList::SpriteRun& run, std::uint32_t pass);
  void FlushWhenFull();  // hands the drawing so far to the driver's threads
  void BindInstances(std::size_t firstInstance);
  void Use(Shader& shader);
  glm::ivec2 InternalSize(glm::ivec2 viewport) const;
  void BindTarget(glm::ivec2 size);
  static void MakeTarget(Target& target, glm::ivec2 size);
  static void FreeTarget(Target& target);
  void ScaleUp(const Target& from, glm::ivec2 viewport);
  // Clears the framebuffer bound (`size` pixels) and draws the frame's passes into it,
  // only the draws of the kinds in `kinds` (DrawKind bits).
  void DrawWorld(glm::ivec2 size, std::uint32_t kinds);
  bool Wanted(std::uint32_t kind);  // whether DrawWorld draws this kind now; notes it as drawn
  // Draws those kinds where no one sees them: into a tiny smaller picture, or onto a
  // pixel of the window that the scale-up then covers.
  void Warm(std::uint32_t kinds, bool window);
  void WarmScaleUp();                // before the window's clear
  void ClearBound(glm::ivec2 size);  // the framebuffer bound, colour and depth
  std::uint64_t ShaderCalls() const;

  std::shared_ptr<GpuCache> _cache;
  std::unique_ptr<Shader>& LitProgram(bool flat, bool ground) { return _litShaders[(flat ? 2 : 0) + (ground ? 1 : 0)]; }

  std::array<std::unique_ptr<Shader>, 4> _litShaders;    // by LitProgram
  std::array<std::unique_ptr<Shader>, 2> _partsShaders;  // merged meshes, by whether every part takes the scene's fog
  std::unique_ptr<Shader> _spriteShader;
  std::unique_ptr<Shader> _shadowShader;  // blob shadows, their disc worked out per pixel
  std::unique_ptr<Shader> _trailShader;
  std::unique_ptr<Shader> _scaleUpShader;
  unsigned _emptyArray = 0;  // the scale-up's triangle needs no vertex data
  unsigned _instanceBuffer = 0;
  std::size_t _instanceCapacity = 0;  // bytes the GL buffer holds
  unsigned _partBuffer = 0;           // the merged meshes' parts, PartTexels texels each
  std::size_t _partCapacity = 0;      // bytes the GL buffer holds
  unsigned _partTexture = 0;          // the parts' buffer seen as a buffer texture
  std::size_t _partTextureCapacity = 0;
  std::vector<glm::vec4> _partTexels;  // the frame's parts before their upload
  unsigned _trailArray = 0;
  unsigned _trailBuffer = 0;
  std::size_t _trailCapacity = 0;
  Shader* _current = nullptr;         // the program in use during EndFrame
  std::size_t _flushedTriangles = 0;  // the frame's triangles already handed over by a flush
  std::uint64_t _frameNumber = 0;
  float _resolutionScale = 1.0f;
  Target _target;  // the smaller picture, while the scale is below 1
  bool _warmAhead = false;
  bool _scaleUpWarm = false;           // the scale-up's program is built for the window
  int _framesWithoutWorld = 0;         // Clear's frames until the scale-up's program is built
  std::uint32_t _builtSmaller = 0;     // kinds of draw (DrawKind bits) built for a smaller picture
  std::uint32_t _builtWindow = 0;      // and for the window
  std::uint32_t _drawKinds = ~0u;      // the kinds DrawWorld draws now
  std::uint32_t _drawnKinds = 0;       // the kinds drawn since EndFrame began
  std::uint64_t _warmShaderCalls = 0;  // this frame's shader calls for never-shown pictures
  std::shared_ptr<const Mesh> _quad;   // sprites and shadows
  std::shared_ptr<const Mesh> _particleCube;
  std::shared_ptr<const Material> _particleMaterial;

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
