#pragma once
// A fading ribbon behind a moving object (a bullet's streak). Every frame, after the
// object has moved, its position is added; points age in game time and drop off
// after "time" seconds, the ribbon narrowing and fading toward its old end. An object
// that stops moving (a trail detached from its bullet) lets its ribbon die out.
// Content: {"type": "TrailRenderer", "width": 0.12, "time": 0.25,
//           "color": [1, 0.95, 0.7, 0.9], "endColor": [1, 1, 1, 0],
//           "minVertexDistance": 0.05, "emitting": true}

#include <glm/vec4.hpp>

#include "engine/core/Component.h"
#include "engine/render/Trail.h"

namespace engine {

class RenderSystem;

class TrailRenderer : public Component {
  ENGINE_COMPONENT(TrailRenderer)
 public:
  void Reflect(FieldVisitor& v) override;

  // While off, no point is added and the ribbon ages away.
  bool Emitting() const { return _emitting; }
  void SetEmitting(bool emitting) { _emitting = emitting; }
  void Clear() { _trail.Clear(); }
  const engine::Trail& GetTrail() const { return _trail; }
  TrailSettings& Settings() { return _trail.Settings(); }

 protected:
  void OnEnable() override;
  void LateUpdate() override;

 private:
  friend class RenderSystem;

  engine::Trail _trail;  // width, time, colours, minVertexDistance
  bool _emitting = true;
};

}  // namespace engine
