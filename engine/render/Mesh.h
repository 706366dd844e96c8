#pragma once
// Triangle mesh kept on the CPU, with the procedural primitives the game is built
// from. Immutable once made; renderers upload it on first use and share it through
// std::shared_ptr<const Mesh>. Front faces wind counter-clockwise.

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <span>
#include <vector>

namespace engine {

struct Vertex {
  glm::vec3 position{0.0f};
  glm::vec3 normal{0.0f, 1.0f, 0.0f};  // unit length
  glm::vec2 uv{0.0f};
};

struct Bounds {
  glm::vec3 min{0.0f};
  glm::vec3 max{0.0f};
  glm::vec3 Size() const { return max - min; }
  glm::vec3 Center() const { return (min + max) * 0.5f; }
};

class Mesh {
 public:
  Mesh() = default;
  Mesh(std::vector<Vertex> vertices, std::vector<std::uint32_t> indices);

  // All primitives are centred on the origin unless said otherwise; sizes in world units.
  static Mesh Box(glm::vec3 size = {1.0f, 1.0f, 1.0f});
  // A box whose edges and corners are rounded with `radius` (clamped to half the
  // smallest side); `segments` quarter-circle steps per rounded edge, at least 1. One
  // segment is a chamfer of 44 triangles whose normals do the rounding.
  static Mesh RoundedBox(glm::vec3 size = {1.0f, 1.0f, 1.0f}, float radius = 0.1f, int segments = 2);
  // Upright along +Y; `height` is the full height including both caps.
  static Mesh Capsule(float radius = 0.5f, float height = 2.0f, int segments = 16, int capRings = 4);
  static Mesh Sphere(float radius = 0.5f, int segments = 16, int rings = 8);
  // Upright along +Y, with flat caps.
  static Mesh Cylinder(float radius = 0.5f, float height = 1.0f, int segments = 16);
  // In the XZ plane facing +Y; `subdivisions` cells per side (at least 1).
  static Mesh Plane(glm::vec2 size = {10.0f, 10.0f}, int subdivisions = 1);
  // In the XY plane facing +Z, uv (0,0) at the bottom-left corner.
  static Mesh Quad(glm::vec2 size = {1.0f, 1.0f});

  // The parts' triangles in one mesh, each in its own part's space: a vertex's uv.x is
  // the number of its part (0 for the first), for a program that places each part by
  // its own transform. Its bounds span the parts as they lie, unplaced. The parts keep
  // their triangles' order, each part's vertices together (the flat ones are not put
  // first: FlatIndexCount is 0), so a vertex is shaded once where it is shared.
  static Mesh Merge(std::span<const Mesh* const> parts);

  const std::vector<Vertex>& Vertices() const { return _vertices; }
  // Flat triangles (one normal at all three corners) come first, FlatIndexCount()
  // indices of them; the rest are curved. Flat ones can be lit per vertex exactly.
  const std::vector<std::uint32_t>& Indices() const { return _indices; }
  std::size_t FlatIndexCount() const { return _flatIndexCount; }
  std::size_t TriangleCount() const { return _indices.size() / 3; }
  const engine::Bounds& Bounds() const { return _bounds; }

 private:
  Mesh(std::vector<Vertex> vertices, std::vector<std::uint32_t> indices, bool flatFirst);
  void Bound();  // sets _bounds from the vertices

  std::vector<Vertex> _vertices;
  std::vector<std::uint32_t> _indices;  // three per triangle, the flat ones first
  std::size_t _flatIndexCount = 0;
  engine::Bounds _bounds;  // of the vertex positions
};

}  // namespace engine
