#pragma once
// The procedural shapes mesh renderers are made of, described by value, and a cache
// that gives every renderer asking for the same shape the same Mesh, so hundreds of
// identical bones batch into one instanced draw. GL-free.

#include "engine/render/Mesh.h"

#include <glm/vec3.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>

namespace engine {

enum class PrimitiveKind : std::uint8_t { Box, RoundedBox, Capsule, Sphere, Cylinder, Plane, Quad };

// Content names: "box", "roundedbox", "capsule", "sphere", "cylinder", "plane", "quad".
bool TryParseEnum(std::string_view name, PrimitiveKind& out);

struct PrimitiveShape {
  PrimitiveKind kind = PrimitiveKind::Box;
  glm::vec3 size{1.0f};        // box, roundedbox; plane uses x and z; quad x and y (units)
  float cornerRadius = 0.08f;  // roundedbox, units
  float radius = 0.5f;         // capsule, sphere, cylinder, units
  float height = 2.0f;         // capsule (caps included), cylinder, units
  int segments = 0;            // 0: the shape's own default (see BuildPrimitive)

  bool operator==(const PrimitiveShape&) const = default;
};

// A shape as a mesh of unit size and the scale that gives it its size, so boxes,
// planes, spheres, cylinders and quads of every size share one mesh and one draw.
// Rounded boxes and capsules keep their size: scaling would bend their rounding.
struct ScaledShape {
  PrimitiveShape shape;
  glm::vec3 scale{1.0f};
};
ScaledShape UnitShape(const PrimitiveShape& shape);

// The shape with fewer triangles that a character's part takes from far enough away,
// and how far the two lie apart (units): a rounded box's plain box of the same size
// (12 triangles instead of 44 or more), whose faces and colours differ from the rounded
// ones only in a band as wide as the rounding. Drawn once the rounding spans a pixel or
// less, the two pictures differ in single pixels at the edges. A shape without such a
// form gives itself and 0.
struct LowDetail {
  PrimitiveShape shape;
  float rounding = 0.0f;  // units; 0: no lower detail
};
LowDetail LowDetailOf(const PrimitiveShape& shape);

// Builds the shape. Default segments: roundedbox 1 (a chamfer the normals round off;
// the cost is per triangle), capsule and sphere 12, cylinder 16, plane 1.
Mesh BuildPrimitive(const PrimitiveShape& shape);

class PrimitiveCache {
 public:
  // The shared mesh of this shape; built on the first request while someone holds it.
  std::shared_ptr<const Mesh> Get(const PrimitiveShape& shape);
  // Forgets shapes nobody holds any more.
  void Prune();
  std::size_t Size() const { return _meshes.size(); }

 private:
  struct ShapeHash {
    std::size_t operator()(const PrimitiveShape& s) const noexcept;
  };
  std::unordered_map<PrimitiveShape, std::weak_ptr<const Mesh>, ShapeHash> _meshes;
};

}  // namespace engine
