/*
 * Takes a renderer's fields from content or from setters and marks its mesh as out of date when
 * the shape or asset may have changed; no mesh is built here.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"

namespace engine {

void MeshRenderer::Reflect(FieldVisitor& v) {
  v("mesh", _shape.kind)("size", _shape.size)("cornerRadius", _shape.cornerRadius)("radius", _shape.radius);
  v("height", _shape.height)("segments", _shape.segments)("meshAsset", _meshAsset)("material", _material);
  v("tint", _tint)("shadow", _shadow)("shadowRadius", _shadowRadius)("shadowOpacity", _shadowOpacity);
  v("face", _face)("eyeColor", _eyeColor);
  // This test relies on Quad being the last kind.
  if (_shape.kind > PrimitiveKind::Quad)
    v.Fail("mesh", "expected box, roundedbox, capsule, sphere, cylinder, plane or quad");
  if (_shape.segments < 0 || _shape.segments > 64) v.Fail("segments", "expected 0 (the default) to 64");
  _meshDirty = true;
}

void MeshRenderer::SetShape(const PrimitiveShape& shape) {
  // Setting an equal shape keeps the mesh already resolved.
  if (shape == _shape) return;
  _shape = shape;
  _meshDirty = true;
}

void MeshRenderer::SetMeshAsset(std::shared_ptr<MeshAsset> asset) {
  _meshAsset = std::move(asset);
  // Set even when the same asset is passed again.
  _meshDirty = true;
}

}  // namespace engine
