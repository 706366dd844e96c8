#pragma once
// Shared pieces of the light tests: a listener that records every change of the
// light with its frame, and a function that raises the crowd's finger notice.
#include <cstdint>
#include <vector>

#include "engine/core/Time.h"
#include "game/core/EventManager.h"
#include "game/light/TrafficLights.h"
#include "tests/support/EngineFixture.h"

namespace light_test {

using UI::Traffic::TrafficLights;
using Color = TrafficLights::ActiveColor;

struct ColorProbe : engine::Component {
  ENGINE_COMPONENT(ColorProbe)
  struct Change {
    Color color;
    int64_t frame;
  };
  std::vector<Change> changes;
  void OnEnable() override { TrafficLights::OnColorChanged.Add(this, &ColorProbe::OnColor); }
  void OnDisable() override { TrafficLights::OnColorChanged.Remove(this, &ColorProbe::OnColor); }
  void OnColor(Color color) { changes.push_back({color, engine::Time::FrameCount()}); }
};

// As every crowd member does when the pointer goes down or up.
inline void Finger(bool down, int raises = 1) {
  for (int i = 0; i < raises; ++i)
    EventManager::TriggerEvent(CustomEventType::OnFingerOnScreen, EventPayload{{"fingerOnScreen", down}});
}

}  // namespace light_test
