#pragma once
// A ribbon behind a moving point (a bullet's streak). The owner adds the point's
// position every frame; points age and drop off after `lifetime`, the ribbon
// narrowing and fading toward its old end. Stop adding points and it dies out by
// itself, which is how a detached trail finishes.

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstddef>
#include <deque>

namespace engine {

struct TrailSettings {
  float width = 0.15f;                         // units, at the newest point
  float lifetime = 0.25f;                      // seconds a point stays
  glm::vec4 color{1.0f, 1.0f, 1.0f, 0.9f};     // at the newest point
  glm::vec4 endColor{1.0f, 1.0f, 1.0f, 0.0f};  // at a point about to expire
  float minVertexDistance = 0.05f;             // units; closer points are merged
  std::size_t maxPoints = 64;
};

struct TrailPoint {
  glm::vec3 position{0.0f};
  float age = 0.0f;  // seconds
};

class Trail {
 public:
  explicit Trail(TrailSettings settings = {});

  // The head moved here this frame. While `position` is within minVertexDistance of
  // the point behind the head, the head itself moves; a slow emitter does not pile up
  // points. A head that stays put ages with the rest.
  void AddPoint(glm::vec3 position);
  void Update(float dt);
  void Clear() { _points.clear(); }

  // Oldest first.
  const std::deque<TrailPoint>& Points() const { return _points; }
  bool IsVisible() const { return _points.size() >= 2; }
  const TrailSettings& Settings() const { return _settings; }
  TrailSettings& Settings() { return _settings; }

  // Width and colour at a point of the given age.
  float WidthAt(float age) const;
  glm::vec4 ColorAt(float age) const;

 private:
  TrailSettings _settings;
  std::deque<TrailPoint> _points;
};

}  // namespace engine
