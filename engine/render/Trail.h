#pragma once
// A ribbon behind a moving point (a bullet's streak). The owner adds the point's
// position every frame; points age and drop off after `lifetime`, the ribbon
// narrowing and fading toward its old end. Stop adding points and it dies out by
// itself, which is how a detached trail finishes.

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <algorithm>
#include <cstddef>
#include <vector>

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

// A trail's points, oldest first, in a ring that keeps its storage: once it has room
// for maxPoints, adding and dropping points takes nothing from the heap.
class TrailPoints {
 public:
  std::size_t size() const { return _count; }
  bool empty() const { return _count == 0; }
  const TrailPoint& operator[](std::size_t i) const { return _ring[(_first + i) % _ring.size()]; }
  TrailPoint& operator[](std::size_t i) { return _ring[(_first + i) % _ring.size()]; }
  const TrailPoint& front() const { return (*this)[0]; }
  const TrailPoint& back() const { return (*this)[_count - 1]; }
  TrailPoint& back() { return (*this)[_count - 1]; }

 private:
  friend class Trail;
  // Room for `capacity` points, keeping those there are.
  void Reserve(std::size_t capacity);
  std::size_t Capacity() const { return _ring.size(); }
  void PushBack(const TrailPoint& point);  // with room for it
  void PopFront();
  void Clear() { _first = _count = 0; }

  std::vector<TrailPoint> _ring;  // its size is the room
  std::size_t _first = 0;         // where the oldest point is
  std::size_t _count = 0;
};

class Trail {
 public:
  explicit Trail(TrailSettings settings = {});

  // The head moved here this frame. While `position` is within minVertexDistance of
  // the point behind the head, the head itself moves; a slow emitter does not pile up
  // points. A head that stays put ages with the rest.
  void AddPoint(glm::vec3 position);
  void Update(float dt);
  // Drops every point, keeping room for maxPoints of them.
  void Clear();

  // Oldest first.
  const TrailPoints& Points() const { return _points; }
  bool IsVisible() const { return _points.size() >= 2; }
  const TrailSettings& Settings() const { return _settings; }
  TrailSettings& Settings() { return _settings; }

  // Width and colour at a point of the given age.
  float WidthAt(float age) const;
  glm::vec4 ColorAt(float age) const;

 private:
  std::size_t MaxPoints() const { return std::max<std::size_t>(_settings.maxPoints, 2); }

  TrailSettings _settings;
  TrailPoints _points;
};

}  // namespace engine
