#include "engine/render/Trail.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include <algorithm>

namespace engine {

Trail::Trail(TrailSettings settings) : _settings(settings) {}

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
    _points.push_back({position, 0.0f});
  }
  while (_points.size() > std::max<std::size_t>(_settings.maxPoints, 2)) _points.pop_front();
}

void Trail::Update(float dt) {
  for (TrailPoint& point : _points) point.age += dt;
  while (!_points.empty() && _points.front().age >= _settings.lifetime) _points.pop_front();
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
