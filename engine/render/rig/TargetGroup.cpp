/*
 * Reduces a set of weighted transforms to one centre and one enclosing sphere, computed afresh
 * from the current positions on each call. BoundingSphere builds on Center, and both skip the same
 * members, so that the sphere covers exactly those that shaped the centre.
 */
#include "engine/render/rig/TargetGroup.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "engine/core/FieldVisitor.h"

namespace engine {

void TargetGroup::Target::Reflect(FieldVisitor& v) { v("target", target)("weight", weight)("radius", radius); }

void TargetGroup::Reflect(FieldVisitor& v) { v("targets", _targets); }

std::optional<glm::vec3> TargetGroup::Center() const {
  glm::vec3 sum(0.0f);
  float total = 0.0f;
  for (const Target& t : _targets) {
    Transform* tr = t.target.Get();
    // Written as a negation so that a NaN weight is skipped as well.
    if (!tr || !(t.weight > 0.0f)) continue;
    sum += tr->Position() * t.weight;
    total += t.weight;
  }
  if (!(total > 0.0f)) return std::nullopt;
  // Weights 1 and 3 at x = 0 and x = 8 give 24 / 4 = 6.
  return sum / total;
}

std::optional<TargetGroup::Sphere> TargetGroup::BoundingSphere() const {
  std::optional<glm::vec3> center = Center();
  if (!center) return std::nullopt;
  Sphere sphere{*center, 0.0f};
  for (const Target& t : _targets) {
    Transform* tr = t.target.Get();
    if (!tr || !(t.weight > 0.0f)) continue;
    // The sphere is centred on the weighted mean, so it can be larger than the tightest one. A
    // negative radius counts as 0.
    sphere.radius = std::max(sphere.radius, glm::distance(tr->Position(), *center) + std::max(0.0f, t.radius));
  }
  return sphere;
}

}  // namespace engine
