#include "engine/render/TrailRenderer.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace engine {

void TrailRenderer::Reflect(FieldVisitor& v) {
  TrailSettings& s = _trail.Settings();
  int maxPoints = static_cast<int>(s.maxPoints);
  v("width", s.width)("time", s.lifetime)("color", s.color)("endColor", s.endColor);
  v("minVertexDistance", s.minVertexDistance)("maxPoints", maxPoints)("emitting", _emitting);
  if (s.lifetime <= 0.0f) v.Fail("time", "expected seconds above 0");
  if (maxPoints < 2 || maxPoints > 4096) v.Fail("maxPoints", "expected 2 to 4096");
  s.maxPoints = static_cast<std::size_t>(maxPoints);
}

void TrailRenderer::OnEnable() {
  // A trail that was switched off does not join its old end to where the object is now.
  _trail.Clear();
}

void TrailRenderer::LateUpdate() {
  _trail.Update(Time::DeltaTime());
  if (_emitting) _trail.AddPoint(transform().Position());
}

}  // namespace engine
