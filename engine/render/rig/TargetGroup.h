#pragma once
// A weighted group of transforms that a virtual camera follows as one target: its
// centre is the weighted mean of the members' positions, and its bounding sphere
// holds every member with its radius. Members that are gone or weigh nothing are
// left out.
//
// Authored as {"type": "TargetGroup",
//              "targets": [{"target": {"ref": "/Runner"}, "weight": 1, "radius": 2}]}.

#include <algorithm>
#include <cstddef>
#include <optional>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace engine {

class FieldVisitor;

class TargetGroup : public Component {
  ENGINE_COMPONENT(TargetGroup)
 public:
  struct Target {
    Ref<Transform> target;
    float weight = 1.0f;
    float radius = 0.0f;  // units
    void Reflect(FieldVisitor& v);
  };
  struct Sphere {
    glm::vec3 center{0.0f};
    float radius = 0.0f;  // units
  };

  void Reflect(FieldVisitor& v) override;

  const std::vector<Target>& Targets() const { return _targets; }
  // Copied into the group's own list, which keeps its room.
  // A list longer than the room kept doubles it, so a group that grows by one target
  // at a time (a crowd picking up characters) does not take from the heap each time.
  void SetTargets(const std::vector<Target>& targets) {
    if (targets.size() > _targets.capacity()) _targets.reserve(std::max(targets.size(), 2 * _targets.capacity()));
    _targets.assign(targets.begin(), targets.end());
  }
  // Room for `targets` members, kept from then on: a group sized for the largest crowd
  // when the level is built takes nothing from the heap while the crowd grows.
  void Reserve(std::size_t targets) { _targets.reserve(targets); }

  // None while no member counts (empty, all gone, or no weight).
  std::optional<glm::vec3> Center() const;
  std::optional<Sphere> BoundingSphere() const;

 private:
  std::vector<Target> _targets;
};

}  // namespace engine
