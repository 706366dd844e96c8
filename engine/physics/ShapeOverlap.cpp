#include "engine/physics/ShapeOverlap.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

namespace engine {

namespace {

using Core = RoundedShape::Core;

float Square(float v) { return v * v; }

// Squared distance from a point to a box centred at the origin, in the box's frame.
float PointBoxSq(const glm::vec3& p, const glm::vec3& half) {
  float sum = 0.0f;
  for (int i = 0; i < 3; ++i) sum += Square(std::max(std::abs(p[i]) - half[i], 0.0f));
  return sum;
}

// Whether the segment from `a` along `d` comes within sqrt(reach2) of a box centred at
// the origin (all in the box's frame). The squared distance along the segment is a
// convex piecewise quadratic whose pieces change where a coordinate crosses a face's
// plane; the least of each piece is exact.
bool SegmentBoxWithin(const glm::vec3& a, const glm::vec3& d, const glm::vec3& half, float reach2) {
  if (PointBoxSq(a, half) <= reach2 || PointBoxSq(a + d, half) <= reach2) return true;
  float ts[8] = {0.0f, 1.0f};
  int n = 2;
  for (int i = 0; i < 3; ++i) {
    if (d[i] == 0.0f) continue;
    for (float side : {-half[i], half[i]}) {
      const float t = (side - a[i]) / d[i];
      if (t > 0.0f && t < 1.0f) ts[n++] = t;
    }
  }
  // At most eight: sorted in place by hand (std::sort's general path is no faster here).
  for (int k = 1; k < n; ++k)
    for (int j = k; j > 0 && ts[j] < ts[j - 1]; --j) std::swap(ts[j], ts[j - 1]);
  for (int k = 0; k + 1 < n; ++k) {
    const float t0 = ts[k];
    const float t1 = ts[k + 1];
    if (!(t1 > t0)) continue;
    const glm::vec3 mid = a + d * (0.5f * (t0 + t1));
    float curvature = 0.0f;
    float slope = 0.0f;
    for (int i = 0; i < 3; ++i) {
      if (mid[i] > half[i]) {
        curvature += d[i] * d[i];
        slope += d[i] * (a[i] - half[i]);
      } else if (mid[i] < -half[i]) {
        curvature += d[i] * d[i];
        slope += d[i] * (a[i] + half[i]);
      }
    }
    const float t = curvature > 0.0f ? std::clamp(-slope / curvature, t0, t1) : t0;
    if (PointBoxSq(a + d * t, half) <= reach2) return true;
  }
  return false;
}

// Squared distance between segments p1-q1 and p2-q2; either may be a single point.
float SegmentSegmentSq(const glm::vec3& p1, const glm::vec3& q1, const glm::vec3& p2, const glm::vec3& q2) {
  const glm::vec3 d1 = q1 - p1;
  const glm::vec3 d2 = q2 - p2;
  const glm::vec3 r = p1 - p2;
  const float a = glm::dot(d1, d1);
  const float e = glm::dot(d2, d2);
  const float f = glm::dot(d2, r);
  constexpr float kTiny = 1e-12f;
  float s = 0.0f;
  float t = 0.0f;
  if (a <= kTiny && e <= kTiny) return glm::dot(r, r);
  if (a <= kTiny) {
    t = std::clamp(f / e, 0.0f, 1.0f);
  } else {
    const float c = glm::dot(d1, r);
    if (e <= kTiny) {
      s = std::clamp(-c / a, 0.0f, 1.0f);
    } else {
      const float b = glm::dot(d1, d2);
      const float denom = a * e - b * b;
      s = denom > 0.0f ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
      t = (b * s + f) / e;
      if (t < 0.0f) {
        t = 0.0f;
        s = std::clamp(-c / a, 0.0f, 1.0f);
      } else if (t > 1.0f) {
        t = 1.0f;
        s = std::clamp((b - c) / a, 0.0f, 1.0f);
      }
    }
  }
  const glm::vec3 gap = (p1 + d1 * s) - (p2 + d2 * t);
  return glm::dot(gap, gap);
}

// The ends of a point's or a segment's core.
void Ends(const RoundedShape& s, glm::vec3& from, glm::vec3& to) {
  const glm::vec3 along = s.core == Core::Segment ? s.axes[1] * s.half.y : glm::vec3(0.0f);
  from = s.centre - along;
  to = s.centre + along;
}

bool LineBoxWithin(const RoundedShape& line, const RoundedShape& box, float reach2) {
  glm::vec3 from;
  glm::vec3 to;
  Ends(line, from, to);
  const glm::mat3 toBox = glm::transpose(box.axes);
  const glm::vec3 a = toBox * (from - box.centre);
  return SegmentBoxWithin(a, toBox * (to - box.centre) - a, box.half, reach2);
}

// Whether two boxes' cores intersect: no separating axis among the 15 candidates.
// A small allowance keeps the cross axes of near-parallel edges from separating.
bool BoxesIntersect(const RoundedShape& a, const RoundedShape& b) {
  constexpr float kParallel = 1e-6f;
  const glm::mat3 r = glm::transpose(a.axes) * b.axes;  // r[j][i]: a's axis i . b's axis j
  float rot[3][3];
  float absRot[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      rot[i][j] = r[j][i];
      absRot[i][j] = std::abs(rot[i][j]) + kParallel;
    }
  const glm::vec3 t = glm::transpose(a.axes) * (b.centre - a.centre);
  const glm::vec3& ea = a.half;
  const glm::vec3& eb = b.half;
  for (int i = 0; i < 3; ++i) {
    const float rb = eb[0] * absRot[i][0] + eb[1] * absRot[i][1] + eb[2] * absRot[i][2];
    if (std::abs(t[i]) > ea[i] + rb) return false;
  }
  for (int j = 0; j < 3; ++j) {
    const float ra = ea[0] * absRot[0][j] + ea[1] * absRot[1][j] + ea[2] * absRot[2][j];
    if (std::abs(t[0] * rot[0][j] + t[1] * rot[1][j] + t[2] * rot[2][j]) > ra + eb[j]) return false;
  }
  for (int i = 0; i < 3; ++i) {
    const int i1 = (i + 1) % 3;
    const int i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      const int j1 = (j + 1) % 3;
      const int j2 = (j + 2) % 3;
      const float ra = ea[i1] * absRot[i2][j] + ea[i2] * absRot[i1][j];
      const float rb = eb[j1] * absRot[i][j2] + eb[j2] * absRot[i][j1];
      if (std::abs(t[i2] * rot[i1][j] - t[i1] * rot[i2][j]) > ra + rb) return false;
    }
  }
  return true;
}

// Whether some edge of `a`'s core comes within reach of `b`'s core.
bool EdgesWithin(const RoundedShape& a, const RoundedShape& b, float reach2) {
  const glm::mat3 toB = glm::transpose(b.axes);
  const glm::vec3 c = toB * (a.centre - b.centre);
  const glm::vec3 axis[3] = {toB * a.axes[0] * a.half[0], toB * a.axes[1] * a.half[1], toB * a.axes[2] * a.half[2]};
  for (int i = 0; i < 3; ++i) {
    const glm::vec3& u = axis[(i + 1) % 3];
    const glm::vec3& v = axis[(i + 2) % 3];
    for (float su : {-1.0f, 1.0f})
      for (float sv : {-1.0f, 1.0f}) {
        const glm::vec3 from = c + su * u + sv * v - axis[i];
        if (SegmentBoxWithin(from, 2.0f * axis[i], b.half, reach2)) return true;
      }
  }
  return false;
}

}  // namespace

bool Overlap(const RoundedShape& a, const RoundedShape& b) {
  const float reach2 = Square(a.radius + b.radius);
  const bool aBox = a.core == Core::Box;
  const bool bBox = b.core == Core::Box;
  if (aBox && bBox) {
    // Disjoint convex cores are nearest at a point on an edge of one of them.
    if (BoxesIntersect(a, b)) return true;
    return EdgesWithin(a, b, reach2) || EdgesWithin(b, a, reach2);
  }
  if (aBox) return LineBoxWithin(b, a, reach2);
  if (bBox) return LineBoxWithin(a, b, reach2);
  glm::vec3 a0;
  glm::vec3 a1;
  glm::vec3 b0;
  glm::vec3 b1;
  Ends(a, a0, a1);
  Ends(b, b0, b1);
  return SegmentSegmentSq(a0, a1, b0, b1) <= reach2;
}

}  // namespace engine
