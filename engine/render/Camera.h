#pragma once
// A perspective camera looking along its object's forward axis (+Z), +Y up. The
// enabled camera with the highest priority draws the world (the first of equals).
// Content: {"type": "Camera", "fieldOfView": 55, "near": 0.3, "far": 250,
//           "backgroundColor": [0.95, 0.85, 0.7], "priority": 0}
// A Fog in the scene paints the background in its own colour instead (see Fog).

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Component.h"

namespace engine {

class Engine;

struct Ray {
  glm::vec3 origin{0.0f};
  glm::vec3 direction{0.0f, 0.0f, 1.0f};  // unit length
};

class Camera : public Component {
  ENGINE_COMPONENT(Camera)
 public:
  void Reflect(FieldVisitor& v) override;

  // The camera that draws in `engine`, windowed or headless: highest priority among
  // the enabled cameras on active objects, the oldest of equals; or none.
  static Camera* Main(Engine& engine);
  static Camera* Main();  // in the current engine

  float FieldOfView() const { return _fieldOfView; }  // vertical, degrees
  void SetFieldOfView(float degrees) { _fieldOfView = degrees; }
  float Near() const { return _near; }
  float Far() const { return _far; }
  void SetClipPlanes(float nearPlane, float farPlane);
  glm::vec4 BackgroundColor() const { return _backgroundColor; }
  void SetBackgroundColor(glm::vec4 color) { _backgroundColor = color; }
  int Priority() const { return _priority; }

  glm::mat4 ViewMatrix() const;  // world to camera, without the object's scale
  glm::mat4 ProjectionMatrix(float aspect) const;
  // Screen pixels (origin top-left, y down) of a world point; z is the depth along
  // the view in units, negative behind the camera.
  glm::vec3 WorldToScreenPoint(const glm::vec3& world, glm::vec2 screenSize) const;
  // The ray from the camera through a screen pixel.
  Ray ScreenPointToRay(glm::vec2 screenPoint, glm::vec2 screenSize) const;

 private:
  float _fieldOfView = 55.0f;  // vertical, degrees; portrait screens are tall
  float _near = 0.3f;          // units
  float _far = 250.0f;         // units
  glm::vec4 _backgroundColor{0.93f, 0.84f, 0.70f, 1.0f};
  int _priority = 0;
};

}  // namespace engine
