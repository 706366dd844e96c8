#pragma once
// One frame's drawing, sorted for the GPU but free of GL, so its batching can be
// checked without a context. Opaque meshes are grouped by mesh and shading into
// instanced batches that persist from frame to frame, so a steady scene submits
// without heap allocation; each instance carries its material's colour, emission and
// fog, so one draw serves every material of a mesh. Blended meshes are sorted far to
// near; sprites are grouped by picture in submission order. Finish lays every instance
// out in drawing order for one upload. A group of parts (a character) is drawn through
// one mesh merged from its parts' meshes, whose vertices carry their part's number:
// the batch's instances are then the parts, a character's parts side by side, laid out
// apart from the other instances (GroupParts) for the program that reads them.

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

// Linear fog by distance from the camera, per fragment. The same sum runs in the shaders.
struct FogSettings {
  glm::vec3 color{0.96f, 0.87f, 0.72f};  // toward the horizon; a material's _FogColor wins for its objects
  float start = 25.0f;                   // units from the camera where fog begins
  float end = 110.0f;                    // units where it is complete
  bool enabled = true;

  // 0 (clear) to 1 (all fog) at `distance` units, scaled by a material's _FogAmount.
  float Factor(float distance, float amount = 1.0f) const;
};

// Balanced so a top face in full sun shows about its material's own colour: the sun
// at 50 degrees gives about 0.58 x 0.77 and the ambient 0.5 x 1.1 (tops catch the most
// sky). Brighter sums clip, and clipped colours wash out toward yellow and white.
struct LightSettings {
  glm::vec3 direction{-0.35f, -0.85f, 0.40f};  // the way the light travels; normalised on use
  glm::vec3 color{0.58f, 0.54f, 0.46f};        // warm sun
  glm::vec3 ambient{0.50f, 0.50f, 0.55f};      // slightly cool fill, so shade is not muddy
};

struct CameraView {
  glm::mat4 view{1.0f};        // world to camera
  glm::mat4 projection{1.0f};  // camera to clip
};

// How a sprite's quad (1x1, centred, picture upright) is placed by its model matrix.
enum class SpriteFacing : std::uint8_t {
  Ground,  // lying flat, facing +Y, before the model matrix: splashes
  Camera,  // facing the camera; the model gives the centre and the x/y scale
  Model,   // the quad's own plane (XY, facing +Z) through the model matrix
};

// The fragment program of a mesh: the plain lit one, or the ground's with its tone variation.
enum class Shading : std::uint8_t { Lit, Ground };

struct InstanceData {
  glm::mat4 model;
  glm::vec4 color;                            // meshes: the material's _Color times the tint; sprites: the tint
  glm::vec4 surface{0.0f, 1.0f, 0.0f, 0.0f};  // x: _Emission (1 unlit), y: _FogAmount
  glm::vec4 fogColor{0.0f};  // rgb: the material's _FogColor; a: 1 when it has one, else the scene's fog
};

// What a material gives each instance drawn with it.
InstanceData InstanceOf(const Material& material, const glm::mat4& model, glm::vec4 tint);
Shading ShadingOf(const Material& material);

struct TrailVertex {
  glm::vec3 position;
  glm::vec4 color;
};

class DrawList {
 public:
  struct MeshBatch {
    std::shared_ptr<const Mesh> mesh;
    Shading shading = Shading::Lit;
    std::vector<InstanceData> instances;  // near first after Finish; of a merged mesh, `parts` per drawn group
    std::vector<float> reaches;           // units: how far from the camera each drawn instance reaches
    std::size_t first = 0;                // of its first instance in Instances() (merged: GroupParts()), by Finish
    float reach = 0;                      // the nearest of the reaches, for the order of the batches
    std::size_t parts = 0;                // of a merged mesh: instances per drawn group; 0 for a plain mesh

    std::size_t DrawnCount() const { return parts > 0 ? instances.size() / parts : instances.size(); }
  };
  // One part of a group: a mesh at its place with its material and tint, as AddMesh takes it.
  struct MeshPart {
    const std::shared_ptr<const Mesh>* mesh = nullptr;  // held by the caller for the frame
    const Material* material = nullptr;                 // held by the caller for the frame
    glm::mat4 model{1.0f};
    glm::vec4 tint{1.0f};
  };
  struct BlendedMesh {
    std::shared_ptr<const Mesh> mesh;
    Shading shading = Shading::Lit;
    InstanceData instance;
    float distance2 = 0.0f;  // squared distance of its origin from the camera
    std::size_t first = 0;
  };
  struct SpriteRun {
    std::shared_ptr<const Texture> texture;
    SpriteFacing facing = SpriteFacing::Ground;
    std::size_t first = 0;  // into Instances()
    std::size_t count = 0;
  };
  struct TrailStrip {
    int first = 0;  // into TrailVertices()
    int count = 0;
  };

  // Starts a frame seen from `cameraPosition`. Batches that got nothing last frame are
  // let go, so meshes and materials nobody draws any more can be freed.
  void Begin(glm::vec3 cameraPosition);
  // Opaque unless the material or the tint has alpha below 1. A material is read the
  // first time it comes in a frame: change materials between frames, not during one.
  void AddMesh(const std::shared_ptr<const Mesh>& mesh, const std::shared_ptr<const Material>& material,
               const glm::mat4& model, glm::vec4 tint = glm::vec4(1.0f));
  // The parts of one group, drawn through the mesh merged from theirs: every group
  // with the same meshes in the same order shares its merged mesh and its batch. A
  // group with a blended part, a ground part or fewer than two parts is added part by
  // part instead.
  void AddGroup(const MeshPart* parts, std::size_t count);
  void AddShadow(const glm::mat4& model, glm::vec4 color);
  void AddSprite(const std::shared_ptr<const Texture>& texture, const glm::mat4& model, glm::vec4 tint,
                 SpriteFacing facing);
  // A triangle strip; at least 4 vertices make a visible ribbon.
  void AddTrailStrip(const TrailVertex* vertices, std::size_t count);
  // Sorts the blended meshes and lays every instance out in drawing order.
  void Finish();

  // Batches in first-submission order; some may be empty this frame.
  const std::vector<MeshBatch>& Opaque() const { return _opaque; }
  // Indices into Opaque() in drawing order after Finish: batches that end near the
  // camera first, and inside each batch its instances near first, so the depth test
  // spares the pixels of the wide ground and track behind them (llvmpipe pays per
  // shaded pixel).
  const std::vector<std::size_t>& OpaqueOrder() const { return _opaqueOrder; }
  const std::vector<BlendedMesh>& Blended() const { return _blended; }  // far to near after Finish
  std::size_t ShadowFirst() const { return _shadowFirst; }
  std::size_t ShadowCount() const { return _shadows.size(); }
  const std::vector<SpriteRun>& Decals() const { return _decalRuns; }  // ground and model-facing
  const std::vector<SpriteRun>& Billboards() const { return _billboardRuns; }
  const std::vector<TrailVertex>& TrailVertices() const { return _trailVertices; }
  const std::vector<TrailStrip>& Trails() const { return _trails; }
  const std::vector<InstanceData>& Instances() const { return _instances; }
  // The merged meshes' parts in drawing order, each batch's groups from its `first` on.
  const std::vector<InstanceData>& GroupParts() const { return _groupParts; }
  std::size_t OpaqueInstanceCount() const;
  // Merged meshes kept for the groups drawn lately (each is let go some frames after its last use).
  std::size_t MergedMeshCount() const { return _merged.size(); }

 private:
  struct Key {
    const Mesh* mesh;
    Shading shading;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const noexcept;
  };
  struct PartsHash {
    std::size_t operator()(const std::vector<const Mesh*>& meshes) const noexcept;
  };
  struct Merged {
    std::shared_ptr<const Mesh> mesh;
    std::vector<std::shared_ptr<const Mesh>> parts;  // held, so their addresses in the key stay theirs
    std::uint64_t lastFrame = 0;
  };
  struct SpriteItem {
    std::shared_ptr<const Texture> texture;
    SpriteFacing facing;
    InstanceData instance;
  };
  void GroupSprites(const std::vector<SpriteItem>& items, std::vector<SpriteRun>& runs);
  void SortNearFirst(MeshBatch& batch);
  // `holder`, when given, is held while the material's look is kept, so no other
  // material can come at its address this frame (a group's parts are held by the caller).
  InstanceData Look(const Material& material, const glm::mat4& model, glm::vec4 tint,
                    const std::shared_ptr<const Material>* holder = nullptr);
  void AddLooked(const std::shared_ptr<const Mesh>& mesh, Shading shading, const InstanceData& instance);
  float Reach(const Mesh& mesh, const glm::mat4& model) const;
  MeshBatch& OpaqueBatch(const std::shared_ptr<const Mesh>& mesh, Shading shading, std::size_t parts);
  const std::shared_ptr<const Mesh>& MergedMesh(const MeshPart* parts, std::size_t count);

  glm::vec3 _cameraPosition{0.0f};
  std::vector<MeshBatch> _opaque;
  std::vector<std::size_t> _opaqueOrder;
  std::unordered_map<Key, std::size_t, KeyHash> _opaqueIndex;
  std::vector<BlendedMesh> _blended;
  std::vector<InstanceData> _shadows;
  std::vector<SpriteItem> _decals;
  std::vector<SpriteItem> _billboards;
  std::vector<SpriteRun> _decalRuns;
  std::vector<SpriteRun> _billboardRuns;
  std::vector<TrailVertex> _trailVertices;
  std::vector<TrailStrip> _trails;
  std::vector<InstanceData> _instances;   // the frame's upload, in drawing order
  std::vector<InstanceData> _groupParts;  // the merged meshes' parts, in drawing order
  struct LookEntry {
    const Material* material = nullptr;    // the one `look` was read from, this frame
    std::shared_ptr<const Material> held;  // of a mesh's material, so its address stays its own
    InstanceData look{};
  };
  static constexpr int LookSlotBits = 4;
  std::array<LookEntry, 1u << LookSlotBits> _looks;  // by the material's address
  std::vector<std::uint32_t> _order;                 // scratch of SortNearFirst
  std::vector<InstanceData> _sorted;                 // scratch of SortNearFirst
  std::size_t _shadowFirst = 0;
  std::uint64_t _frame = 0;
  std::unordered_map<std::vector<const Mesh*>, Merged, PartsHash> _merged;  // by the parts' meshes in order
  std::vector<const Mesh*> _partsKey;                                       // scratch of MergedMesh
  std::vector<InstanceData> _groupLooks;                                    // scratch of AddGroup
};

}  // namespace engine
