#pragma once
// What the level logic does for the light, cut down for the showcase scene: on the
// first frame the light gets its phase lengths, every sniper in the scene is armed
// with it, play starts and the light runs. Hold the pointer to make the crowd run and
// watch the snipers on red.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/light/TrafficLights.h"

class LightShowcase : public engine::Component {
  ENGINE_COMPONENT(LightShowcase)
 public:
  void Reflect(engine::FieldVisitor& v) override;

 protected:
  void Start() override;

 private:
  engine::Ref<UI::Traffic::TrafficLights> _trafficLight;  // authored
  int32_t _minGreenTime = 3;                              // whole seconds, as a level's data gives them
  int32_t _maxGreenTime = 3;
  int32_t _minRedTime = 3;
  int32_t _maxRedTime = 3;
};
