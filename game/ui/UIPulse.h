#pragma once
// A gentle, endless breathing of an element's scale on real time (the tap-to-play
// prompt): from its authored scale to `scale` times it and back, each way over
// `halfPeriod` seconds, starting on its first frame.
//
//   {"type": "UIPulse", "scale": 1.08, "halfPeriod": 0.6}
#include "engine/core/Component.h"

namespace UI {

class UIPulse : public engine::Component {
  ENGINE_COMPONENT(UIPulse)
 public:
  void Reflect(engine::FieldVisitor& v) override;

 protected:
  void Start() override;

 private:
  float _scale = 1.08f;      // factor of the authored scale at the top of a breath
  float _halfPeriod = 0.6f;  // seconds each way; well under three pulses a second
};

}  // namespace UI
