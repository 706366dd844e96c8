#pragma once
// Whether two convex shapes touch or overlap, measured the way the contact tests
// measure them: every shape is a core (a point, a segment or a box) grown by a
// radius. A sphere is its centre grown by its radius, a capsule the segment between
// its caps' centres grown by its radius, and a box a slightly smaller box grown by
// its collision margin (so its edges and corners are rounded by the margin). Two
// shapes overlap when their cores lie no farther apart than the two radii together.
//
// Triggers need only this yes or no, which is far cheaper than a contact manifold.
#include <glm/mat3x3.hpp>
#include <glm/vec3.hpp>

namespace engine {

struct RoundedShape {
  enum class Core { Point, Segment, Box };
  Core core = Core::Point;
  glm::vec3 centre{0.0f};  // world
  glm::mat3 axes{1.0f};    // the core's unit axes in world space, as columns
  // Box: the core's half extents along its axes. Segment: it runs along axes[1] from
  // -half.y to +half.y. Point: unused.
  glm::vec3 half{0.0f};
  float radius = 0.0f;
};

bool Overlap(const RoundedShape& a, const RoundedShape& b);

}  // namespace engine
