/*
 * Reads a mesh's arrays from content, checks that they fit together, and turns them into a Mesh
 * when one is first asked for. GetMesh indexes the arrays without checks of its own, so the rules
 * that Reflect enforces must hold before it runs.
 */
#include "engine/render/MeshAsset.h"

#include <glm/geometric.hpp>

#include <string>

#include "engine/core/FieldVisitor.h"

namespace engine {

void MeshAsset::Reflect(FieldVisitor& v) {
  v("positions", _positions)("normals", _normals)("uvs", _uvs)("indices", _indices);
  if (_indices.size() % 3 != 0) v.Fail("indices", "expected whole triangles (a multiple of 3 indices)");
  // The indices are signed so that a negative one can be seen and reported before the cast.
  for (std::int32_t index : _indices)
    if (index < 0 || static_cast<std::size_t>(index) >= _positions.size())
      v.Fail("indices",
             "index " + std::to_string(index) + " is outside the " + std::to_string(_positions.size()) + " positions");
  if (!_normals.empty() && _normals.size() != _positions.size()) v.Fail("normals", "expected one normal per position");
  if (!_uvs.empty() && _uvs.size() != _positions.size()) v.Fail("uvs", "expected one uv per position");
  // Fields read again must not be served from the old mesh. Holders of the earlier shared pointer
  // keep theirs.
  _mesh.reset();
}

const std::shared_ptr<const Mesh>& MeshAsset::GetMesh() const {
  if (_mesh) return _mesh;
  std::vector<Vertex> vertices;
  std::vector<std::uint32_t> indices;
  if (_normals.empty()) {
    // Flat shading: each triangle gets its own three vertices and face normal.
    for (std::size_t t = 0; t + 2 < _indices.size(); t += 3) {
      const glm::vec3 a = _positions[_indices[t]];
      const glm::vec3 b = _positions[_indices[t + 1]];
      const glm::vec3 c = _positions[_indices[t + 2]];
      glm::vec3 n = glm::cross(b - a, c - a);
      // A triangle without area has no direction to normalize, so it gets +Y.
      n = glm::length(n) > 1e-12f ? glm::normalize(n) : glm::vec3(0, 1, 0);
      for (int k = 0; k < 3; ++k) {
        const std::int32_t i = _indices[t + k];
        // Taken before the push, so it is the new vertex's own index. Two triangles sharing an
        // edge turn 4 positions into 6 vertices.
        indices.push_back(static_cast<std::uint32_t>(vertices.size()));
        vertices.push_back({_positions[i], n, _uvs.empty() ? glm::vec2(0.0f) : _uvs[i]});
      }
    }
  } else {
    for (std::size_t i = 0; i < _positions.size(); ++i) {
      // Authored normals may have any length; the Mesh constructor compares them as unit vectors.
      const glm::vec3 n = glm::length(_normals[i]) > 1e-12f ? glm::normalize(_normals[i]) : glm::vec3(0, 1, 0);
      vertices.push_back({_positions[i], n, _uvs.empty() ? glm::vec2(0.0f) : _uvs[i]});
    }
    for (std::int32_t i : _indices) indices.push_back(static_cast<std::uint32_t>(i));
  }
  _mesh = std::make_shared<const Mesh>(std::move(vertices), std::move(indices));
  return _mesh;
}

}  // namespace engine
