/*
 * Checks the generated shapes as plain vertex and index data, with nothing drawn. The case table
 * near the end feeds three parameterised tests: counts, bounds and attributes; winding against the
 * normals; and whether a surface closes. The tests after it look at what a table row can't
 * express: the exact form of rounded corners, facing and uv, an empty mesh, and how merging
 * renumbers its parts.
 */
#include "engine/render/Mesh.h"

#include <gtest/gtest.h>
#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <tuple>

#include "tests/support/CaseNames.h"

namespace engine {
namespace {

// The cases below fill this by position, so the order of the fields matters: swapping vertices
// with triangles, or min with max, would still compile.
struct PrimitiveCase {
  std::string name;
  // A factory, not a finished mesh, so each test builds its own when it runs.
  std::function<Mesh()> make;
  std::size_t vertices;
  std::size_t triangles;
  glm::vec3 min;
  glm::vec3 max;
  bool closed;  // a solid: every edge is shared by two triangles of opposite winding
};

class Primitives : public testing::TestWithParam<PrimitiveCase> {};

void ExpectNear(glm::vec3 actual, glm::vec3 expected, const char* what) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-4f) << what << " axis " << i;
}

TEST_P(Primitives, HaveExpectedCountsBoundsAndUnitNormals) {
  const PrimitiveCase& c = GetParam();
  const Mesh mesh = c.make();
  EXPECT_EQ(mesh.Vertices().size(), c.vertices);
  EXPECT_EQ(mesh.TriangleCount(), c.triangles);
  ExpectNear(mesh.Bounds().min, c.min, "min");
  ExpectNear(mesh.Bounds().max, c.max, "max");
  for (const Vertex& vertex : mesh.Vertices()) {
    // ASSERT ends the test at the first bad vertex, where EXPECT would repeat the message for a
    // whole mesh.
    ASSERT_NEAR(glm::length(vertex.normal), 1.0f, 1e-4f);
    // The slack on both ends allows for rounding in computed coordinates.
    ASSERT_GE(vertex.uv.x, -1e-5f);
    ASSERT_LE(vertex.uv.x, 1.0f + 1e-5f);
    ASSERT_GE(vertex.uv.y, -1e-5f);
    ASSERT_LE(vertex.uv.y, 1.0f + 1e-5f);
  }
  // Strictly less: an index equal to the vertex count already points one past the end.
  for (std::uint32_t index : mesh.Indices()) ASSERT_LT(index, mesh.Vertices().size());
}

// Back faces are culled, so a triangle wound against its normals disappears on screen.
TEST_P(Primitives, WindCounterClockwiseAroundTheirNormals) {
  const Mesh mesh = GetParam().make();
  const auto& v = mesh.Vertices();
  const auto& idx = mesh.Indices();
  // Reads idx[t + 2], so it relies on the index count being a multiple of three.
  for (std::size_t t = 0; t < idx.size(); t += 3) {
    // The right-hand rule turns winding into a direction: corners (0,0,0), (1,0,0), (0,1,0) run
    // counterclockwise seen from +z and give (0,0,1). The length is twice the triangle's area.
    const glm::vec3 face =
        glm::cross(v[idx[t + 1]].position - v[idx[t]].position, v[idx[t + 2]].position - v[idx[t]].position);
    // A generator has to leave out collapsed triangles, not emit them with no area; that is why
    // the counts of round shapes subtract some at the poles.
    ASSERT_GT(glm::length(face), 0.0f) << "degenerate triangle " << t / 3;
    // On curved shapes the three normals differ, so their sum stands for the triangle. Only the
    // sign of the dot product counts, so it needs no averaging.
    const glm::vec3 normals = v[idx[t]].normal + v[idx[t + 1]].normal + v[idx[t + 2]].normal;
    ASSERT_GT(glm::dot(face, normals), 0.0f) << "triangle " << t / 3 << " faces inward";
  }
}

// A solid's every edge meets its reverse; an open surface (plane, quad) has a rim.
TEST_P(Primitives, SolidsHaveNoHoles) {
  const Mesh mesh = GetParam().make();
  // Count directed edges by position (seams duplicate vertices): each must meet its reverse.
  using Key = std::tuple<long, long, long>;
  // Rounds to steps of 0.0001, so 0.5 becomes 5000, and copies of a point that differ by a
  // rounding error normally share a key. Integers also give the map an exact order.
  auto key = [](glm::vec3 p) { return Key{std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f)}; };
  std::map<std::pair<Key, Key>, int> edges;
  const auto& v = mesh.Vertices();
  const auto& idx = mesh.Indices();
  for (std::size_t t = 0; t < idx.size(); t += 3) {
    for (int e = 0; e < 3; ++e) {
      const Key a = key(v[idx[t + e]].position);
      // The modulo closes the loop: the edges are 0 to 1, 1 to 2 and 2 to 0.
      const Key b = key(v[idx[t + (e + 1) % 3]].position);
      ++edges[{a, b}];
    }
  }
  int rim = 0;
  for (const auto& [edge, count] : edges) {
    // Two neighbours wound the same way run along their shared edge in opposite directions, so a
    // missing reverse means a hole or a flipped triangle.
    const auto reverse = edges.find({edge.second, edge.first});
    if (reverse == edges.end()) {
      ++rim;
      continue;
    }
    // Counts are compared with each other, not with one, as separate edges may fall on the same
    // positions. Inner edges of open surfaces pass through here too.
    ASSERT_EQ(reverse->second, count);
  }
  // The open case is checked as well: a quad's diagonal is matched, but its four outer edges are
  // not, so its rim is 4.
  if (GetParam().closed)
    EXPECT_EQ(rim, 0) << "edges with a single triangle";
  else
    EXPECT_GT(rim, 0) << "an open surface has a rim";
}

using testing_support::PrintTo;

// The counts are spelled out as sums to show where they come from. A cylinder of 12 segments has
// two side rings of 13, the seam being doubled, and two caps of 13 plus a centre. One segment is
// raised to three, giving a triangular prism with a corner at z = 1 and the others at x = ±0.866,
// z = -0.5. The last lambda turns each name into part of a test name, so names must be unique and
// hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Mesh, Primitives,
    testing::Values(PrimitiveCase{"Box",
                                  [] {
                                    // Four vertices for each of six faces, since a corner needs a
                                    // separate normal per face. Three different sides would reveal
                                    // swapped axes.
                                    return Mesh::Box({2, 4, 6});
                                  },
                                  24,
                                  12,
                                  {-1, -2, -3},
                                  {1, 2, 3},
                                  true},
                    // Two segments: 3 samples at each end of an axis, so 6x6 vertices and 5x5 quads a face.
                    PrimitiveCase{"RoundedBox",
                                  [] {
                                    return Mesh::RoundedBox({1, 2, 1}, 0.2f, 2);
                                  },
                                  6 * 36,
                                  6 * 25 * 2,
                                  {-0.5f, -1, -0.5f},
                                  {0.5f, 1, 0.5f},
                                  true},
                    // A radius past half the smallest side is clamped; the two middle samples then merge.
                    PrimitiveCase{"RoundedBoxFullRadius",
                                  [] {
                                    // The radius becomes 0.5, which leaves 5 samples an axis: 25
                                    // vertices and 16 quads a face.
                                    return Mesh::RoundedBox({1, 1, 1}, 5.0f, 2);
                                  },
                                  6 * 25,
                                  6 * 16 * 2,
                                  {-0.5f, -0.5f, -0.5f},
                                  {0.5f, 0.5f, 0.5f},
                                  true},
                    // One segment: shrunk faces, one bevel quad per edge, one triangle per corner.
                    PrimitiveCase{"RoundedBoxChamfer",
                                  [] {
                                    // 24 vertices are four a face, so bevels and corners add none
                                    // of their own: 12 + 24 + 8 = 44 triangles.
                                    return Mesh::RoundedBox({0.6f, 0.6f, 0.5f}, 0.1f, 1);
                                  },
                                  24,
                                  6 * 2 + 12 * 2 + 8,
                                  {-0.3f, -0.3f, -0.25f},
                                  {0.3f, 0.3f, 0.25f},
                                  true},
                    // The radius clamps to the 0.2 half height: the four sides shrink to nothing.
                    PrimitiveCase{"RoundedBoxChamferFullRadius",
                                  [] {
                                    // The upright bevels lose their height along with the sides,
                                    // so 8 of the 12 remain: 4 + 16 + 8 = 28 triangles.
                                    return Mesh::RoundedBox({1, 0.4f, 1}, 9.0f, 1);
                                  },
                                  24,
                                  2 * 2 + 8 * 2 + 8,
                                  {-0.5f, -0.2f, -0.5f},
                                  {0.5f, 0.2f, 0.5f},
                                  true},
                    PrimitiveCase{"RoundedBoxNoRadiusIsABox",
                                  [] {
                                    return Mesh::RoundedBox({1, 1, 1}, 0.0f);
                                  },
                                  24,
                                  12,
                                  {-0.5f, -0.5f, -0.5f},
                                  {0.5f, 0.5f, 0.5f},
                                  true},
                    // 2 x (4 + 1) rows of 17 vertices; poles lose one triangle per quad.
                    PrimitiveCase{"Capsule",
                                  [] { return Mesh::Capsule(0.5f, 2.0f, 16, 4); },
                                  10 * 17,
                                  9 * 16 * 2 - 2 * 16,
                                  {-0.5f, -1, -0.5f},
                                  {0.5f, 1, 0.5f},
                                  true},
                    PrimitiveCase{"CapsuleShorterThanItsCapsIsASphere",
                                  [] { return Mesh::Capsule(0.5f, 0.2f, 8, 2); },
                                  5 * 9,
                                  4 * 8 * 2 - 2 * 8,
                                  {-0.5f, -0.5f, -0.5f},
                                  {0.5f, 0.5f, 0.5f},
                                  true},
                    PrimitiveCase{"Sphere",
                                  [] { return Mesh::Sphere(1.0f, 12, 8); },
                                  9 * 13,
                                  8 * 12 * 2 - 2 * 12,
                                  {-1, -1, -1},
                                  {1, 1, 1},
                                  true},
                    PrimitiveCase{"Cylinder",
                                  [] { return Mesh::Cylinder(0.5f, 3.0f, 12); },
                                  2 * 13 + 2 * 14,
                                  12 * 2 + 2 * 12,
                                  {-0.5f, -1.5f, -0.5f},
                                  {0.5f, 1.5f, 0.5f},
                                  true},
                    PrimitiveCase{"CylinderTooFewSegments",
                                  [] { return Mesh::Cylinder(1.0f, 1.0f, 1); },
                                  2 * 4 + 2 * 5,
                                  3 * 2 + 2 * 3,
                                  {-0.866f, -0.5f, -0.5f},
                                  {0.866f, 0.5f, 1},
                                  true},
                    PrimitiveCase{"Plane",
                                  [] {
                                    // Four cells a side make 5 x 5 vertices and 4 x 4 x 2
                                    // triangles. The second size runs along z.
                                    return Mesh::Plane({10, 20}, 4);
                                  },
                                  25,
                                  32,
                                  {-5, 0, -10},
                                  {5, 0, 10},
                                  false},
                    PrimitiveCase{"Quad",
                                  [] {
                                    return Mesh::Quad({2, 1});
                                  },
                                  4,
                                  2,
                                  {-1, -0.5f, 0},
                                  {1, 0.5f, 0},
                                  false}),
    [](const testing::TestParamInfo<PrimitiveCase>& info) { return info.param.name; });

TEST(MeshShape, RoundedBoxKeepsItsCornersOnTheRadius) {
  const float radius = 0.25f;
  // Half the size less the radius: 0.5 - 0.25 across and 1 - 0.25 along z.
  const glm::vec3 inner{0.25f, 0.25f, 0.75f};
  // One segment gives flat bevels and three give curved ones; the vertices of both must lie on the
  // same rounded surface.
  for (int segments : {1, 3}) {
    const Mesh mesh = Mesh::RoundedBox({1, 1, 2}, radius, segments);
    for (const Vertex& vertex : mesh.Vertices()) {
      // Clamping finds the nearest point of the inner box: (0.5, 0.25, 0.75) gives (0.25, 0.25,
      // 0.75), exactly one radius away.
      const glm::vec3 core = glm::clamp(vertex.position, -inner, inner);
      EXPECT_NEAR(glm::distance(vertex.position, core), radius, 1e-4f) << segments;
      // The normal points from the core straight out, so light falls smoothly over edges.
      EXPECT_NEAR(glm::dot(glm::normalize(vertex.position - core), vertex.normal), 1.0f, 1e-4f) << segments;
    }
  }
}

TEST(MeshShape, PlaneAndQuadFaceTheirDocumentedWay) {
  const Mesh plane = Mesh::Plane({2, 2}, 3);
  const Mesh quad = Mesh::Quad();
  for (const Vertex& vertex : plane.Vertices()) EXPECT_EQ(vertex.normal, glm::vec3(0, 1, 0));
  for (const Vertex& vertex : quad.Vertices()) EXPECT_EQ(vertex.normal, glm::vec3(0, 0, 1));
  // uv (0,0) is the quad's bottom-left corner.
  for (const Vertex& vertex : quad.Vertices()) {
    // The quad is centred on the origin, so the sign of a coordinate tells which side a corner is
    // on.
    EXPECT_EQ(vertex.uv.x, vertex.position.x < 0 ? 0.0f : 1.0f);
    EXPECT_EQ(vertex.uv.y, vertex.position.y < 0 ? 0.0f : 1.0f);
  }
}

TEST(MeshShape, EmptyMeshHasZeroBounds) {
  const Mesh mesh;
  EXPECT_EQ(mesh.TriangleCount(), 0u);
  EXPECT_EQ(mesh.Bounds().Size(), glm::vec3(0.0f));
}

TEST(MeshShape, MergedPartsKeepTheirTrianglesInOrderAndNumberTheirVertices) {
  const Mesh box = Mesh::Box({1.0f, 2.0f, 1.0f});
  const Mesh ball = Mesh::Sphere(0.5f);
  // The ball comes twice to show that numbering follows the place in the list, not the mesh: its
  // copies are parts 0 and 2.
  const std::array<const Mesh*, 3> parts{&ball, &box, &ball};
  const Mesh merged = Mesh::Merge(parts);
  // The sizes must hold before the loops below index the merged arrays unchecked.
  ASSERT_EQ(merged.Vertices().size(), 2 * ball.Vertices().size() + box.Vertices().size());
  ASSERT_EQ(merged.Indices().size(), 2 * ball.Indices().size() + box.Indices().size());
  // Zero even though one part is a box.
  EXPECT_EQ(merged.FlatIndexCount(), 0u) << "drawn whole by the curved program";
  std::size_t vertex = 0;
  std::size_t index = 0;
  for (std::size_t part = 0; part < parts.size(); ++part) {
    const Mesh& source = *parts[part];
    for (const Vertex& v : source.Vertices()) {
      EXPECT_EQ(merged.Vertices()[vertex].position, v.position);
      EXPECT_EQ(merged.Vertices()[vertex].normal, v.normal);
      // The part's number replaces the uv the source had.
      EXPECT_EQ(merged.Vertices()[vertex].uv.x, static_cast<float>(part));
      ++vertex;
    }
    // The counter has already passed this part, so stepping back by its size gives its first
    // vertex, the offset its indices were shifted by.
    const auto base = static_cast<std::uint32_t>(vertex - source.Vertices().size());
    for (std::uint32_t i : source.Indices()) EXPECT_EQ(merged.Indices()[index++], base + i);
  }
  // Taken per axis: the box reaches further in y, 1 against the ball's 0.5.
  EXPECT_EQ(merged.Bounds().min, glm::min(box.Bounds().min, ball.Bounds().min));
  EXPECT_EQ(merged.Bounds().max, glm::max(box.Bounds().max, ball.Bounds().max));
}

}  // namespace
}  // namespace engine
