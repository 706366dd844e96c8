#pragma once
// A mesh authored as data under content (resource path "Meshes/X"):
//   {"positions": [[x, y, z], ...], "indices": [0, 1, 2, ...],
//    "normals": [[x, y, z], ...] (optional: flat normals per triangle when left out),
//    "uvs": [[u, v], ...] (optional)}
// Triangles wind counter-clockwise seen from outside. Loaded by the resource store
// like any data asset; a bad index or a count that does not match names the field.

#include "engine/render/Mesh.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class FieldVisitor;

class MeshAsset {
 public:
  void Reflect(FieldVisitor& v);
  // Built once, on the first call.
  const std::shared_ptr<const Mesh>& GetMesh() const;

 private:
  std::vector<glm::vec3> _positions;
  std::vector<glm::vec3> _normals;
  std::vector<glm::vec2> _uvs;
  std::vector<std::int32_t> _indices;
  mutable std::shared_ptr<const Mesh> _mesh;
};

}  // namespace engine
