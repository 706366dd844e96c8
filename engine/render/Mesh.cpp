/*
 * Builds the triangle meshes of simple solids and flat sheets, centred on the origin. The shape
 * functions clean up their arguments, then let shared helpers append vertices and indices: AddFace
 * for flat grids, AddLathe for surfaces turned about Y, AddCap for discs. Helpers offset their
 * indices by the vertices already present, so several can fill the same arrays. Triangles wind
 * counter-clockwise seen from outside. The constructor then moves flat triangles to the front and
 * computes the bounds, while Merge keeps its parts in order.
 */
#include "engine/render/Mesh.h"

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <functional>
#include <limits>

namespace engine {

namespace {

// One face of a box-like shape: a grid spanned by axes u and v (u x v = normal), at
// `offset` along the normal, sampled at the given coordinates. `shape` may move each
// vertex (rounding) and set its normal.
struct FaceSpec {
  glm::vec3 normal;
  glm::vec3 u;
  glm::vec3 v;
  float offset;
};

using ShapeFn = std::function<void(Vertex&)>;

// Makes su.size() * sv.size() vertices, row by row along v, and two triangles per grid cell. Both
// sample lists must be non-empty and ascending.
void AddFace(std::vector<Vertex>& vertices, std::vector<std::uint32_t>& indices, const FaceSpec& face,
             const std::vector<float>& su, const std::vector<float>& sv, const ShapeFn& shape) {
  const auto base = static_cast<std::uint32_t>(vertices.size());
  const float uSpan = su.back() - su.front();
  const float vSpan = sv.back() - sv.front();
  for (std::size_t j = 0; j < sv.size(); ++j) {
    for (std::size_t i = 0; i < su.size(); ++i) {
      Vertex vertex;
      vertex.position = face.normal * face.offset + face.u * su[i] + face.v * sv[j];
      vertex.normal = face.normal;
      // Texture coordinates follow the sample's place in its range, from 0 to 1. A face of zero
      // extent gets 0 instead of a division by zero.
      vertex.uv = {uSpan > 0.0f ? (su[i] - su.front()) / uSpan : 0.0f,
                   vSpan > 0.0f ? (sv[j] - sv.front()) / vSpan : 0.0f};
      // Called after position, normal and uv are set, so rounding bends the surface while the uv
      // stays that of the flat face.
      if (shape) shape(vertex);
      vertices.push_back(vertex);
    }
  }
  const auto columns = static_cast<std::uint32_t>(su.size());
  for (std::uint32_t j = 0; j + 1 < sv.size(); ++j) {
    for (std::uint32_t i = 0; i + 1 < columns; ++i) {
      // The corners go round the cell as a, b, c, d. With 3 columns and base 0, cell i = 0, j = 1
      // gives 3, 4, 7, 6. Going along u before v makes the winding agree with the normal.
      const std::uint32_t a = base + j * columns + i;
      const std::uint32_t b = a + 1;
      const std::uint32_t c = a + columns + 1;
      const std::uint32_t d = a + columns;
      indices.insert(indices.end(), {a, b, c, a, c, d});
    }
  }
}

// The six faces of a box with half extents `half`, normals outward.
std::vector<FaceSpec> BoxFaces(glm::vec3 half) {
  // The order of u and v matters: for the first face (0, 0, -1) x (0, 1, 0) = (1, 0, 0). Swapping
  // them would turn the triangles inward.
  return {
      {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}, half.x}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}, half.x},
      {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}, half.y}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}, half.y},
      {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, half.z},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}, half.z},
  };
}

float AxisHalf(glm::vec3 half, glm::vec3 axis) {
  // The axes are signed world axes, so this picks one component: half (1, 2, 3) with axis (0, 0,
  // -1) gives 3.
  return std::abs(axis.x) * half.x + std::abs(axis.y) * half.y + std::abs(axis.z) * half.z;
}

// Sample coordinates across [-half, half] that crowd toward both ends, so a rounded
// edge of `radius` gets `segments` steps while the flat middle stays one quad.
std::vector<float> RoundedSamples(float half, float radius, int segments) {
  // For half 1, radius 0.5 and 2 segments the samples are -1, -0.854, -0.5, 0.5, 0.854 and 1. The
  // gap from -0.5 to 0.5 is the flat middle.
  const float inner = half - radius;
  std::vector<float> samples;
  const float step = glm::half_pi<float>() / static_cast<float>(segments);
  for (int k = 0; k <= segments; ++k) samples.push_back(-inner - radius * std::cos(step * static_cast<float>(k)));
  for (int k = 0; k <= segments; ++k) samples.push_back(inner + radius * std::sin(step * static_cast<float>(k)));
  // When the radius equals half, the middle vanishes and both loops produce a sample at about 0.
  // Merging such neighbours avoids a column of zero width.
  samples.erase(std::unique(samples.begin(), samples.end(), [](float a, float b) { return std::abs(a - b) < 1e-6f; }),
                samples.end());
  return samples;
}

// A profile row of a surface of revolution about +Y.
struct LatheRow {
  float radius;
  float y;
  float normalRadial;
  float normalY;
};

// Sweeps the profile around Y, starting at +Z and turning toward +X. Rows must run from top to
// bottom for the triangles to face outward, and there must be at least two, because the uv divides
// by their count less one.
void AddLathe(std::vector<Vertex>& vertices, std::vector<std::uint32_t>& indices, const std::vector<LatheRow>& rows,
              int segments) {
  const auto base = static_cast<std::uint32_t>(vertices.size());
  // One column more than segments: the last repeats the first position with u = 1, so the texture
  // does not run backwards across the seam.
  const auto columns = static_cast<std::uint32_t>(segments + 1);
  for (std::size_t k = 0; k < rows.size(); ++k) {
    for (int j = 0; j <= segments; ++j) {
      const float phi = glm::two_pi<float>() * static_cast<float>(j) / static_cast<float>(segments);
      const float s = std::sin(phi);
      const float c = std::cos(phi);
      Vertex vertex;
      vertex.position = {rows[k].radius * s, rows[k].y, rows[k].radius * c};
      vertex.normal = glm::normalize(glm::vec3{rows[k].normalRadial * s, rows[k].normalY, rows[k].normalRadial * c});
      vertex.uv = {static_cast<float>(j) / static_cast<float>(segments),
                   1.0f - static_cast<float>(k) / static_cast<float>(rows.size() - 1)};
      vertices.push_back(vertex);
    }
  }
  auto emit = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    // Poles collapse one triangle of each quad; leave those out.
    const glm::vec3 e1 = vertices[b].position - vertices[a].position;
    const glm::vec3 e2 = vertices[c].position - vertices[a].position;
    // The squared cross product is four times the squared area, so triangles below an area of
    // about 5e-8 are dropped. The limit is absolute and does not scale with the shape.
    if (glm::dot(glm::cross(e1, e2), glm::cross(e1, e2)) < 1e-14f) return;
    indices.insert(indices.end(), {a, b, c});
  };
  for (std::uint32_t k = 0; k + 1 < rows.size(); ++k) {
    for (std::uint32_t j = 0; j < static_cast<std::uint32_t>(segments); ++j) {
      const std::uint32_t a = base + k * columns + j;
      const std::uint32_t b = a + columns;
      const std::uint32_t c = b + 1;
      const std::uint32_t d = a + 1;
      // Both triangles share the diagonal a to c. At a top pole a and d coincide, so the second is
      // dropped; at a bottom pole b and c coincide and the first goes.
      emit(a, b, c);
      emit(a, c, d);
    }
  }
}

// Rows of a hemisphere-capped band: the top cap from the pole down to its equator at
// +centreHalf, then the bottom cap from its equator at -centreHalf to the pole.
std::vector<LatheRow> CappedRows(float radius, float centreHalf, int capRings) {
  std::vector<LatheRow> rows;
  for (int i = 0; i <= capRings; ++i) {
    // Theta is the angle from +Y, so its sine and cosine serve both as the place on the unit
    // circle and as the normal.
    const float theta = glm::half_pi<float>() * static_cast<float>(i) / static_cast<float>(capRings);
    rows.push_back({radius * std::sin(theta), centreHalf + radius * std::cos(theta), std::sin(theta), std::cos(theta)});
  }
  // A capsule repeats the equator at -centreHalf, and the band between the two equators is its
  // straight wall. With centreHalf 0 they would coincide, so the repeat is skipped: 4 cap rings
  // give 10 rows for a capsule and 9 for a sphere.
  for (int i = (centreHalf > 0.0f ? 0 : 1); i <= capRings; ++i) {
    const float theta =
        glm::half_pi<float>() + glm::half_pi<float>() * static_cast<float>(i) / static_cast<float>(capRings);
    rows.push_back(
        {radius * std::sin(theta), -centreHalf + radius * std::cos(theta), std::sin(theta), std::cos(theta)});
  }
  return rows;
}

// Appends a disc with vertices of its own. They are not shared with a wall at the same rim,
// because the normals differ and sharing would smooth the hard edge.
void AddCap(std::vector<Vertex>& vertices, std::vector<std::uint32_t>& indices, float radius, float y, bool top,
            int segments) {
  const auto centre = static_cast<std::uint32_t>(vertices.size());
  const glm::vec3 normal{0.0f, top ? 1.0f : -1.0f, 0.0f};
  vertices.push_back({{0.0f, y, 0.0f}, normal, {0.5f, 0.5f}});
  for (int j = 0; j <= segments; ++j) {
    const float phi = glm::two_pi<float>() * static_cast<float>(j) / static_cast<float>(segments);
    vertices.push_back({{radius * std::sin(phi), y, radius * std::cos(phi)},
                        normal,
                        {0.5f + 0.5f * std::sin(phi), 0.5f + 0.5f * std::cos(phi)}});
  }
  for (std::uint32_t j = 0; j < static_cast<std::uint32_t>(segments); ++j) {
    const std::uint32_t a = centre + 1 + j;
    // Rim vertices run from +Z toward +X, which is counter-clockwise seen from above. The bottom
    // disc is seen from below, so its order is reversed.
    if (top) {
      indices.insert(indices.end(), {centre, a, a + 1});
    } else {
      indices.insert(indices.end(), {centre, a + 1, a});
    }
  }
}

// A rounded box in its cheapest form: each face is a quad shrunk by the radius, joined
// to its neighbours by one bevel quad per edge and one triangle per corner (24 vertices,
// 44 triangles). Every vertex keeps its face's normal, so the light turns smoothly across
// each bevel and the box reads as rounded; the cost on screen is per triangle.
Mesh ChamferedBox(glm::vec3 half, float radius) {
  // Needs a radius no larger than the smallest half extent, or a face would turn inside out;
  // RoundedBox clamps it before calling.
  const glm::vec3 inner = half - glm::vec3(radius);
  std::vector<Vertex> vertices;
  std::vector<std::uint32_t> indices;
  // Vertex of face (axis, sign) at the corner whose signs on the other axes are su, sv.
  auto index = [](int axis, int sign, int su, int sv) {
    // Mirrors the nesting of the loops below and must change with them. Axis 1, sign +, su -, sv +
    // gives ((1 * 2 + 1) * 2 + 0) * 2 + 1 = 13.
    return static_cast<std::uint32_t>(((axis * 2 + (sign > 0)) * 2 + (su > 0)) * 2 + (sv > 0));
  };
  for (int axis = 0; axis < 3; ++axis) {
    const int u = (axis + 1) % 3;
    const int v = (axis + 2) % 3;
    for (int sign : {-1, 1})
      for (int su : {-1, 1})
        for (int sv : {-1, 1}) {
          Vertex vertex;
          vertex.position[axis] = static_cast<float>(sign) * half[axis];
          vertex.position[u] = static_cast<float>(su) * inner[u];
          vertex.position[v] = static_cast<float>(sv) * inner[v];
          vertex.normal = glm::vec3(0.0f);
          vertex.normal[axis] = static_cast<float>(sign);
          vertex.uv = {su > 0 ? 1.0f : 0.0f, sv > 0 ? 1.0f : 0.0f};
          vertices.push_back(vertex);
        }
  }
  // Signs of a vertex's own corner, by world axis.
  auto at = [&](int axis, int sign, glm::ivec3 corner) {
    // Takes the two signs in the face's own order, so different faces can be asked for their
    // vertex at the same box corner.
    const int u = (axis + 1) % 3;
    const int v = (axis + 2) % 3;
    return index(axis, sign, corner[u], corner[v]);
  };
  auto triangle = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c, glm::vec3 outward) {
    const glm::vec3 n =
        glm::cross(vertices[b].position - vertices[a].position, vertices[c].position - vertices[a].position);
    if (glm::dot(n, n) < 1e-14f) return;  // a side shrunk to nothing by a full radius
    // Turns the triangle to face outward, so callers may list the corners in either direction.
    if (glm::dot(n, outward) < 0.0f) std::swap(b, c);
    indices.insert(indices.end(), {a, b, c});
  };
  auto quad = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d, glm::vec3 outward) {
    // The corners must go round the quad in order, as it is split along a to c.
    triangle(a, b, c, outward);
    triangle(a, c, d, outward);
  };
  for (int axis = 0; axis < 3; ++axis) {
    const int u = (axis + 1) % 3;
    const int v = (axis + 2) % 3;
    for (int sign : {-1, 1}) {
      glm::vec3 outward(0.0f);
      outward[axis] = static_cast<float>(sign);
      quad(index(axis, sign, -1, -1), index(axis, sign, 1, -1), index(axis, sign, 1, 1), index(axis, sign, -1, 1),
           outward);
      // The bevels toward the faces on the next axis (each edge once).
      for (int other : {u, v}) {
        // A pair with a lower axis was handled when that axis led the loop. Three pairs with four
        // sign combinations each make the 12 edges.
        if (other < axis) continue;
        // The axes sum to 0 + 1 + 2 = 3, so axes 0 and 2 leave 1, the direction the edge runs in.
        const int along = 3 - axis - other;
        for (int otherSign : {-1, 1}) {
          // The two ends of the edge: they share the signs of both faces and differ along it.
          glm::ivec3 lo(0), hi(0);
          lo[axis] = hi[axis] = sign;
          lo[other] = hi[other] = otherSign;
          lo[along] = -1;
          hi[along] = 1;
          glm::vec3 out = outward;
          out[other] = static_cast<float>(otherSign);
          // Goes forward along one face's side and back along the other's, so the outline does not
          // cross itself.
          quad(at(axis, sign, lo), at(axis, sign, hi), at(other, otherSign, hi), at(other, otherSign, lo), out);
        }
      }
    }
  }
  for (int sx : {-1, 1})
    for (int sy : {-1, 1})
      for (int sz : {-1, 1}) {
        const glm::ivec3 corner{sx, sy, sz};
        // Joins the three vertices, one from each adjoining face, that surround this box corner.
        triangle(at(0, sx, corner), at(1, sy, corner), at(2, sz, corner), glm::vec3(corner));
      }
  return Mesh(std::move(vertices), std::move(indices));
}

}  // namespace

// Joins meshes into one and overwrites each vertex's uv with the index of its part in x, so the
// original texture coordinates are lost. The pointers must not be null.
Mesh Mesh::Merge(std::span<const Mesh* const> parts) {
  std::vector<Vertex> vertices;
  std::vector<std::uint32_t> indices;
  for (std::size_t part = 0; part < parts.size(); ++part) {
    const auto base = static_cast<std::uint32_t>(vertices.size());
    for (Vertex vertex : parts[part]->Vertices()) {
      vertex.uv = {static_cast<float>(part), 0.0f};
      vertices.push_back(vertex);
    }
    // Indices move past the vertices already added: after a part with 24 vertices, index 3 becomes
    // 27.
    for (std::uint32_t index : parts[part]->Indices()) indices.push_back(base + index);
  }
  // Passing false skips the flat-first sorting, so the triangles of a part stay together and in
  // part order.
  return Mesh(std::move(vertices), std::move(indices), false);
}

Mesh::Mesh(std::vector<Vertex> vertices, std::vector<std::uint32_t> indices)
    : Mesh(std::move(vertices), std::move(indices), true) {}

Mesh::Mesh(std::vector<Vertex> vertices, std::vector<std::uint32_t> indices, bool flatFirst)
    : _vertices(std::move(vertices)), _indices(std::move(indices)) {
  assert(_indices.size() % 3 == 0 && "a mesh is made of whole triangles");
  // Without vertices the bounds keep their initial value; Bound would leave the minimum above the
  // maximum.
  if (_vertices.empty()) return;
  if (!flatFirst) {
    Bound();
    return;
  }
  // Flat triangles first, each kept whole and in its order, then those whose corners
  // differ in normal (the rounding of a rounded box, a sphere's sides).
  auto flat = [&](std::size_t t) {
    // Assumes unit normals; a dot product of 0.9999 allows about 0.8 degrees between them.
    const glm::vec3& n = _vertices[_indices[t]].normal;
    return glm::dot(n, _vertices[_indices[t + 1]].normal) > 0.9999f &&
           glm::dot(n, _vertices[_indices[t + 2]].normal) > 0.9999f;
  };
  std::vector<std::uint32_t> curved;
  std::size_t kept = 0;
  for (std::size_t t = 0; t + 2 < _indices.size(); t += 3) {
    if (flat(t)) {
      // Compacting in place is possible because kept does not pass t, so no unread triangle is
      // overwritten. For flat, curved, flat the third triangle moves to index 3 and the curved one
      // waits in its own list.
      for (std::size_t k = 0; k < 3; ++k) _indices[kept++] = _indices[t + k];
    } else {
      curved.insert(curved.end(), _indices.begin() + static_cast<std::ptrdiff_t>(t),
                    _indices.begin() + static_cast<std::ptrdiff_t>(t + 3));
    }
  }
  _flatIndexCount = kept;
  // The set-aside triangles exactly fill the remaining space, so the index count does not change.
  std::copy(curved.begin(), curved.end(), _indices.begin() + static_cast<std::ptrdiff_t>(kept));
  Bound();
}

void Mesh::Bound() {
  _bounds.min = glm::vec3(std::numeric_limits<float>::max());
  // lowest() is the most negative float; min() would be a tiny positive number and spoil the
  // bounds of shapes below zero.
  _bounds.max = glm::vec3(std::numeric_limits<float>::lowest());
  for (const Vertex& vertex : _vertices) {
    _bounds.min = glm::min(_bounds.min, vertex.position);
    _bounds.max = glm::max(_bounds.max, vertex.position);
  }
}

Mesh Mesh::Box(glm::vec3 size) {
  // A negative size is taken by magnitude, so it cannot turn the box inside out.
  const glm::vec3 half = glm::abs(size) * 0.5f;
  std::vector<Vertex> vertices;
  std::vector<std::uint32_t> indices;
  for (const FaceSpec& face : BoxFaces(half)) {
    const float hu = AxisHalf(half, face.u);
    const float hv = AxisHalf(half, face.v);
    // Two samples each way make one quad, so the box has 24 vertices and 12 triangles. Faces do
    // not share corners, which keeps the edges hard.
    AddFace(vertices, indices, face, {-hu, hu}, {-hv, hv}, nullptr);
  }
  return Mesh(std::move(vertices), std::move(indices));
}

Mesh Mesh::RoundedBox(glm::vec3 size, float radius, int segments) {
  const glm::vec3 half = glm::abs(size) * 0.5f;
  // At the limit the thinnest axis has no flat part left; a cube then becomes a sphere.
  radius = std::clamp(radius, 0.0f, std::min({half.x, half.y, half.z}));
  if (radius <= 0.0f) return Box(size);
  segments = std::max(segments, 1);
  if (segments == 1) return ChamferedBox(half, radius);
  const glm::vec3 inner = half - glm::vec3(radius);
  const ShapeFn round = [inner, radius](Vertex& vertex) {
    // The nearest point of the inner box; the vertex ends up at distance radius from it. For half
    // 1 and radius 0.5, (1, 0.854, 0) has core (0.5, 0.5, 0) and moves to about (0.908, 0.789, 0).
    // Points on the flat middle stay where they are, and neighbouring faces meet because shared
    // edge points move alike.
    const glm::vec3 core = glm::clamp(vertex.position, -inner, inner);
    const glm::vec3 out = vertex.position - core;
    const float length = glm::length(out);
    // There is no direction to normalise here, so the vertex keeps its face normal and position.
    if (length < 1e-7f) return;
    vertex.normal = out / length;
    vertex.position = core + vertex.normal * radius;
  };
  std::vector<Vertex> vertices;
  std::vector<std::uint32_t> indices;
  for (const FaceSpec& face : BoxFaces(half)) {
    AddFace(vertices, indices, face, RoundedSamples(AxisHalf(half, face.u), radius, segments),
            RoundedSamples(AxisHalf(half, face.v), radius, segments), round);
  }
  return Mesh(std::move(vertices), std::move(indices));
}

Mesh Mesh::Capsule(float radius, float height, int segments, int capRings) {
  radius = std::abs(radius);
  // Height is the total including both caps: radius 0.5 and height 2 give 0.5. A height below the
  // diameter gives 0, and the result is a full sphere.
  const float centreHalf = std::max(std::abs(height) * 0.5f - radius, 0.0f);
  std::vector<Vertex> vertices;
  std::vector<std::uint32_t> indices;
  AddLathe(vertices, indices, CappedRows(radius, centreHalf, std::max(capRings, 1)), std::max(segments, 3));
  return Mesh(std::move(vertices), std::move(indices));
}

Mesh Mesh::Sphere(float radius, int segments, int rings) {
  // A capsule exactly as high as its diameter has no wall. Rings are split between the halves,
  // rounding down: 9 gives 4 in each.
  return Capsule(radius, 2.0f * std::abs(radius), segments, std::max(rings / 2, 1));
}

Mesh Mesh::Cylinder(float radius, float height, int segments) {
  radius = std::abs(radius);
  const float half = std::abs(height) * 0.5f;
  segments = std::max(segments, 3);
  std::vector<Vertex> vertices;
  std::vector<std::uint32_t> indices;
  // The wall is two rows with horizontal normals; the discs below bring their own rim vertices.
  AddLathe(vertices, indices, {{radius, half, 1.0f, 0.0f}, {radius, -half, 1.0f, 0.0f}}, segments);
  AddCap(vertices, indices, radius, half, true, segments);
  AddCap(vertices, indices, radius, -half, false, segments);
  return Mesh(std::move(vertices), std::move(indices));
}

Mesh Mesh::Plane(glm::vec2 size, int subdivisions) {
  subdivisions = std::max(subdivisions, 1);
  const glm::vec2 half = glm::abs(size) * 0.5f;
  std::vector<float> su;
  std::vector<float> sv;
  for (int i = 0; i <= subdivisions; ++i) {
    // Computed from the index instead of by adding steps, so errors do not build up and the last
    // sample lands on the far edge.
    const float t = static_cast<float>(i) / static_cast<float>(subdivisions);
    su.push_back(-half.x + 2.0f * half.x * t);
    sv.push_back(-half.y + 2.0f * half.y * t);
  }
  std::vector<Vertex> vertices;
  std::vector<std::uint32_t> indices;
  // The second axis is -Z so that the sheet faces +Y; size.y is therefore its extent along Z. With
  // 2 subdivisions it has 9 vertices and 8 triangles.
  AddFace(vertices, indices, {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}, 0.0f}, su, sv, nullptr);
  return Mesh(std::move(vertices), std::move(indices));
}

Mesh Mesh::Quad(glm::vec2 size) {
  const glm::vec2 half = glm::abs(size) * 0.5f;
  std::vector<Vertex> vertices;
  std::vector<std::uint32_t> indices;
  // A single quad in the XY plane facing +Z, with no triangles for the back.
  AddFace(vertices, indices, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, 0.0f}, {-half.x, half.x}, {-half.y, half.y}, nullptr);
  return Mesh(std::move(vertices), std::move(indices));
}

}  // namespace engine
