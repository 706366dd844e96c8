#pragma once
// Draws a mesh at its object's transform with a shared material. Content:
//   {"type": "MeshRenderer", "mesh": "roundedbox", "size": [0.4, 0.5, 0.3],
//    "cornerRadius": 0.08, "material": {"asset": "Materials/PlayerBody"},
//    "shadow": true, "face": true}
// "mesh" names a primitive (box, roundedbox, capsule, sphere, cylinder, plane, quad)
// sized by "size" / "cornerRadius" / "radius" / "height" / "segments"; "meshAsset"
// ({"asset": "Meshes/X"}) draws an authored mesh instead. Renderers of the same shape
// and material are drawn as one instanced batch. "shadow" lays a soft blob shadow on
// the ground (y = 0) under the object; "face" paints two eyes on its +Z side. Below a
// MeshGroup, it is drawn as one part of the group's merged mesh.
// Headless runs keep every field and never build a mesh.

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Material.h"
#include "engine/render/MeshAsset.h"
#include "engine/render/MeshGroup.h"
#include "engine/render/PrimitiveCache.h"

namespace engine {

class MeshGroup;
class RenderSystem;

class MeshRenderer : public Component {
  ENGINE_COMPONENT(MeshRenderer)
 public:
  void Reflect(FieldVisitor& v) override;
  void OnEnable() override { _groupResolved = false; }  // the group above it is looked for again

  // The shared material (never copied): changing it changes every object drawn with it.
  const std::shared_ptr<Material>& SharedMaterial() const { return _material; }
  void SetSharedMaterial(std::shared_ptr<Material> material) { _material = std::move(material); }
  // Multiplies the material's colour for this object only; alpha below 1 blends it.
  glm::vec4 Tint() const { return _tint; }
  void SetTint(glm::vec4 tint) { _tint = tint; }

  const PrimitiveShape& Shape() const { return _shape; }
  void SetShape(const PrimitiveShape& shape);
  // An authored mesh instead of the primitive; none goes back to the primitive.
  void SetMeshAsset(std::shared_ptr<MeshAsset> asset);
  const std::shared_ptr<MeshAsset>& GetMeshAsset() const { return _meshAsset; }

  bool CastsShadow() const { return _shadow; }
  void SetCastsShadow(bool shadow) { _shadow = shadow; }
  // Shadow radius in units; 0 takes half the mesh's widest horizontal extent.
  float ShadowRadius() const { return _shadowRadius; }
  bool HasFace() const { return _face; }
  void SetFace(bool face) { _face = face; }
  glm::vec4 EyeColor() const { return _eyeColor; }

 private:
  friend class RenderSystem;

  PrimitiveShape _shape;                  // "mesh" and the size fields
  std::shared_ptr<MeshAsset> _meshAsset;  // wins over the primitive when set
  std::shared_ptr<Material> _material;    // none: the renderer's plain white
  glm::vec4 _tint{1.0f};
  bool _shadow = false;
  float _shadowRadius = 0.0f;    // units; 0: from the mesh
  float _shadowOpacity = 0.55f;  // 0..1 at ground level, fading with height
  bool _face = false;
  glm::vec4 _eyeColor{0.08f, 0.07f, 0.10f, 1.0f};

  // Resolved by the render system on first draw and after a change of shape.
  std::shared_ptr<const Mesh> _mesh;
  glm::vec3 _meshScale{1.0f};            // from the mesh's unit size to the renderer's size
  std::shared_ptr<const Mesh> _lowMesh;  // as part of a group far away: fewer triangles at the same place
  float _rounding = 0.0f;                // units by which _lowMesh differs; 0: it has none
  bool _meshDirty = true;
  Ref<MeshGroup> _group;  // the nearest MeshGroup above, looked for on the first draw after OnEnable
  bool _groupResolved = false;
};

}  // namespace engine
