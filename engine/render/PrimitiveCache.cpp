/*
 * Builds primitive meshes from shape descriptions and shares them between equal shapes. The cache
 * holds weak references, so a mesh lives only as long as someone outside keeps it. UnitShape
 * splits a shape into a unit form and a scale, which lets differently sized objects ask for the
 * same cached mesh, and LowDetailOf gives a rounded box its plain counterpart.
 */
#include "engine/render/PrimitiveCache.h"

#include <glm/common.hpp>
#include <glm/vector_relational.hpp>

#include <algorithm>
#include <cstring>
#include <functional>

namespace engine {

// The match is exact and case-sensitive; on an unknown name `out` keeps its old value.
bool TryParseEnum(std::string_view name, PrimitiveKind& out) {
  static constexpr std::pair<std::string_view, PrimitiveKind> names[] = {
      {"box", PrimitiveKind::Box},       {"roundedbox", PrimitiveKind::RoundedBox}, {"capsule", PrimitiveKind::Capsule},
      {"sphere", PrimitiveKind::Sphere}, {"cylinder", PrimitiveKind::Cylinder},     {"plane", PrimitiveKind::Plane},
      {"quad", PrimitiveKind::Quad},
  };
  for (const auto& [text, kind] : names)
    if (text == name) {
      out = kind;
      return true;
    }
  return false;
}

Mesh BuildPrimitive(const PrimitiveShape& s) {
  // Zero or negative segments pick the fallback. With 12, a capsule gets 3 rings per cap and a
  // sphere 6 rings; the max calls hold low counts at 2 and 4.
  auto segments = [&](int fallback) { return s.segments > 0 ? s.segments : fallback; };
  switch (s.kind) {
    case PrimitiveKind::Box: return Mesh::Box(s.size);
    case PrimitiveKind::RoundedBox: return Mesh::RoundedBox(s.size, s.cornerRadius, segments(1));
    case PrimitiveKind::Capsule: return Mesh::Capsule(s.radius, s.height, segments(12), std::max(segments(12) / 4, 2));
    case PrimitiveKind::Sphere: return Mesh::Sphere(s.radius, segments(12), std::max(segments(12) / 2, 4));
    case PrimitiveKind::Cylinder: return Mesh::Cylinder(s.radius, s.height, segments(16));
    case PrimitiveKind::Plane: return Mesh::Plane({s.size.x, s.size.z}, segments(1));
    case PrimitiveKind::Quad: return Mesh::Quad({s.size.x, s.size.y});
  }
  return Mesh::Box(s.size);
}

ScaledShape UnitShape(const PrimitiveShape& s) {
  ScaledShape out{s, glm::vec3(1.0f)};
  PrimitiveShape& unit = out.shape;
  switch (s.kind) {
    case PrimitiveKind::Box: out.scale = s.size; break;
    case PrimitiveKind::Plane: out.scale = {s.size.x, 1.0f, s.size.z}; break;
    case PrimitiveKind::Quad: out.scale = {s.size.x, s.size.y, 1.0f}; break;
    // The unit sphere has radius 0.5, so radius 2 gives scale 4.
    case PrimitiveKind::Sphere: out.scale = glm::vec3(2.0f * s.radius); break;
    case PrimitiveKind::Cylinder: out.scale = {2.0f * s.radius, s.height, 2.0f * s.radius}; break;
    case PrimitiveKind::RoundedBox:
    // These keep their real size, because an uneven scale would stretch their rounding.
    case PrimitiveKind::Capsule: return out;
  }
  // A flat size cannot be scaled from a unit: its normals would be lost.
  if (glm::any(glm::lessThan(glm::abs(out.scale), glm::vec3(1e-6f)))) return {s, glm::vec3(1.0f)};
  // Every size field is reset, even those the kind ignores, because all of them take part in
  // equality. Spheres of radius 1 and 3 thus end up as the same shape, with scales 2 and 6.
  unit.size = glm::vec3(1.0f);
  unit.radius = 0.5f;
  unit.height = 1.0f;
  unit.cornerRadius = PrimitiveShape{}.cornerRadius;
  return out;
}

LowDetail LowDetailOf(const PrimitiveShape& s) {
  if (s.kind != PrimitiveKind::RoundedBox) return {s, 0.0f};
  // The radius as Mesh::RoundedBox clamps it; a box with none is already plain.
  const glm::vec3 half = glm::abs(s.size) * 0.5f;
  // Size (0.4, 0.5, 0.3) with corner radius 0.2 gives 0.15, half the smallest side.
  const float radius = std::clamp(s.cornerRadius, 0.0f, std::min({half.x, half.y, half.z}));
  if (radius <= 0.0f) return {s, 0.0f};
  PrimitiveShape box;
  box.kind = PrimitiveKind::Box;
  box.size = s.size;
  return {box, radius};
}

std::size_t PrimitiveCache::ShapeHash::operator()(const PrimitiveShape& s) const noexcept {
  // Every field takes part in equality, so every field feeds the hash.
  float numbers[6] = {s.size.x, s.size.y, s.size.z, s.cornerRadius, s.radius, s.height};
  std::size_t h = std::hash<int>{}(static_cast<int>(s.kind) * 1000003 + s.segments);
  for (float f : numbers) {
    f += 0.0f;  // -0 and +0 compare equal, so they must hash alike
    std::uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    // The shifts make the result depend on the order of the fields, so boxes with swapped sides
    // tend to hash apart.
    h ^= std::hash<std::uint32_t>{}(bits) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  }
  return h;
}

// The caller must hold on to the result: once the last owner lets go, the entry expires and the
// next call builds the mesh again and overwrites it.
std::shared_ptr<const Mesh> PrimitiveCache::Get(const PrimitiveShape& shape) {
  auto it = _meshes.find(shape);
  if (it != _meshes.end())
    if (auto mesh = it->second.lock()) return mesh;
  auto mesh = std::make_shared<const Mesh>(BuildPrimitive(shape));
  _meshes[shape] = mesh;
  return mesh;
}

// Get replaces an expired entry only when its shape is asked for again, so this clears out the
// rest; meshes still in use stay.
void PrimitiveCache::Prune() {
  std::erase_if(_meshes, [](const auto& entry) { return entry.second.expired(); });
}

}  // namespace engine
