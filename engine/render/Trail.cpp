#include "engine/render/Trail.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include <algorithm>

namespace engine {

void TrailPoints::Reserve(std::size_t capacity) {
  if (capacity <= _ring.size()) return;
  std::vector<TrailPoint> ring(capacity);
  for (std::size_t i = 0; i < _count; ++i) ring[i] = (*this)[i];
  _ring = std::move(ring);
  _first = 0;
}

void TrailPoints::PushBack(const TrailPoint& point) {
  _ring[(_first + _count) % _ring.size()] = point;
  ++_count;
}

void TrailPoints::PopFront() {
  _first = (_first + 1) % _ring.size();
  --_count;
}

Trail::Trail(TrailSettings settings) : _settings(settings) { _points.Reserve(MaxPoints()); }

void Trail::Clear() {
  _points.Clear();
  _points.Reserve(MaxPoints());
}

void Trail::AddPoint(glm::vec3 position) {
  // The newest point is the head. While the new position is still within
  // minVertexDistance of the point behind the head, the head moves there; once it is
  // farther, the head stays where it was and the new position becomes the head. A
  // head that does not move at all keeps ageing, so a trail left standing dies out.
  constexpr float Still = 1e-5f;  // units
  if (_points.size() >= 2 &&
      glm::distance(position, _points[_points.size() - 2].position) < _settings.minVertexDistance) {
    if (glm::distance(position, _points.back().position) > Still) _points.back() = {position, 0.0f};
  } else if (_points.empty() || glm::distance(position, _points.back().position) > Still) {
    // maxPoints may have grown since the last point; a full ring drops its oldest
    // first, which leaves what adding and then dropping would.
    _points.Reserve(MaxPoints());
    if (_points.size() == _points.Capacity()) _points.PopFront();
    _points.PushBack({position, 0.0f});
  }
  while (_points.size() > MaxPoints()) _points.PopFront();
}

void Trail::Update(float dt) {
  for (std::size_t i = 0; i < _points.size(); ++i) _points[i].age += dt;
  while (!_points.empty() && _points.front().age >= _settings.lifetime) _points.PopFront();
}

float Trail::WidthAt(float age) const {
  const float t = _settings.lifetime > 0.0f ? std::clamp(age / _settings.lifetime, 0.0f, 1.0f) : 1.0f;
  return _settings.width * (1.0f - t);
}

glm::vec4 Trail::ColorAt(float age) const {
  const float t = _settings.lifetime > 0.0f ? std::clamp(age / _settings.lifetime, 0.0f, 1.0f) : 1.0f;
  return glm::mix(_settings.color, _settings.endColor, t);
}

}  // namespace engine
