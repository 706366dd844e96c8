/*
 * Chooses the camera that draws and turns its pose and lens settings into view and projection
 * matrices. WorldToScreenPoint runs a point forward through both, and ScreenPointToRay runs a
 * pixel back through their inverse, so their results match when both get the same screen size.
 */
#include "engine/render/Camera.h"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/trigonometric.hpp>

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"

namespace engine {

void Camera::Reflect(FieldVisitor& v) {
  v("fieldOfView", _fieldOfView)("near", _near)("far", _far)("backgroundColor", _backgroundColor)("priority",
                                                                                                  _priority);
  // Checked after the visit, so the tests see the values it leaves in the fields; 1 and 179
  // themselves are refused.
  if (_fieldOfView <= 1.0f || _fieldOfView >= 179.0f) v.Fail("fieldOfView", "expected degrees between 1 and 179");
  if (_near <= 0.0f) v.Fail("near", "expected a distance above 0");
  if (_far <= _near) v.Fail("far", "expected a distance beyond near");
}

Camera* Camera::Main(Engine& engine) {
  Camera* best = nullptr;
  for (Camera* camera : engine.Components<Camera>().Each())
    if (!best || camera->_priority > best->_priority) best = camera;
  return best;
}

Camera* Camera::Main() { return Main(Engine::Current()); }

void Camera::SetClipPlanes(float nearPlane, float farPlane) {
  // Near is settled first because far is measured from it: (0, 0) becomes 0.001 and 0.002, which
  // keeps the projection from dividing by zero.
  _near = std::max(nearPlane, 1e-3f);
  _far = std::max(farPlane, _near + 1e-3f);
}

glm::mat4 Camera::ViewMatrix() const {
  const Transform& t = transform();
  const glm::vec3 position = t.Position();
  const glm::quat rotation = t.Rotation();
  return glm::lookAt(position, position + rotation * glm::vec3(0, 0, 1), rotation * glm::vec3(0, 1, 0));
}

glm::mat4 Camera::ProjectionMatrix(float aspect) const {
  return glm::perspective(glm::radians(_fieldOfView), std::max(aspect, 1e-3f), _near, _far);
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world, glm::vec2 screenSize) const {
  const float aspect = screenSize.y > 0 ? screenSize.x / screenSize.y : 1.0f;
  const glm::vec4 eye = ViewMatrix() * glm::vec4(world, 1.0f);
  const glm::vec4 clip = ProjectionMatrix(aspect) * eye;
  // w is the depth along the view, near 0 in the camera's own plane, where dividing by it would
  // blow up. Behind the camera it stays negative and x and y come out mirrored, so check z first.
  const float w = std::abs(clip.w) > 1e-6f ? clip.w : 1e-6f;
  const glm::vec2 ndc{clip.x / w, clip.y / w};
  return {(ndc.x * 0.5f + 0.5f) * screenSize.x, (0.5f - ndc.y * 0.5f) * screenSize.y, -eye.z};
}

Ray Camera::ScreenPointToRay(glm::vec2 screenPoint, glm::vec2 screenSize) const {
  const float aspect = screenSize.y > 0 ? screenSize.x / screenSize.y : 1.0f;
  const glm::vec2 ndc{screenSize.x > 0 ? 2.0f * screenPoint.x / screenSize.x - 1.0f : 0.0f,
                      screenSize.y > 0 ? 1.0f - 2.0f * screenPoint.y / screenSize.y : 0.0f};
  const glm::mat4 toWorld = glm::inverse(ProjectionMatrix(aspect) * ViewMatrix());
  // Depths -1 and 1 are the near and far planes, so the ray starts on the near plane, not at the
  // camera's position.
  glm::vec4 nearPoint = toWorld * glm::vec4(ndc, -1.0f, 1.0f);
  glm::vec4 farPoint = toWorld * glm::vec4(ndc, 1.0f, 1.0f);
  nearPoint /= nearPoint.w;
  farPoint /= farPoint.w;
  return {glm::vec3(nearPoint), glm::normalize(glm::vec3(farPoint - nearPoint))};
}

}  // namespace engine
