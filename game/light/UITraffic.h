#pragma once
// The on-screen light: a red lamp above and a green lamp below, of which only the
// current one is lit and gives one pulse as it lights up, and border lights drawn
// during red only.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Sequence.h"
#include "engine/ui/Image.h"
#include "game/light/TrafficLights.h"

namespace UI {

class UITraffic : public engine::Component {
  ENGINE_COMPONENT(UITraffic)
 public:
  using TrafficLights = Traffic::TrafficLights;

  void TrafficColorChange(TrafficLights::ActiveColor color);
  // The last moments of green with the red warning on: the green lamp blinks until red.
  void RedWarning();

  void Reflect(engine::FieldVisitor& v) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Pulse(engine::GameObject& lamp);
  engine::Sequence Blink();

  engine::Ref<engine::GameObject> _redLight;     // authored: the upper lamp, STOP
  engine::Ref<engine::GameObject> _greenLight;   // authored: the lower lamp, GO
  engine::Ref<engine::ui::Image> _borderLights;  // authored: drawn during red only
  float _speedAnimation = 0.5f;                  // game seconds of each half of a pulse
  float _maxSizeScale = 1.3f;                    // uniform scale at the top of a pulse
  engine::SequenceHandle _blink;                 // the red warning's blink, while it runs
};

}  // namespace UI
