/*
 * Checks the on-screen traffic light in two ways: how the component behaves when a real light
 * turns, and how the game's own prefab is laid out. The fixture builds a level with a light and a
 * probe, then a canvas with a small indicator, and nothing hands the light to the indicator
 * directly. Tests start the light, step to a change with NextChange and then read the lamps, often
 * through Pulse, which follows a lamp's scale frame by frame. The prefab test needs no engine and
 * reads the JSON alone.
 */
#include "game/light/UITraffic.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/core/Resources.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiComponents.h"
#include "tests/game/light/LightTestSupport.h"

using namespace testing_support;
using namespace light_test;

namespace {

// A small on-screen light on a screen canvas, following a real light with
// one-second phases: two lamps and a border image.
constexpr const char* kIndicator = R"({
  "name": "Indicator",
  "components": [
    {"type": "RectTransform", "size": [200, 400]},
    {"type": "UITraffic", "_redLight": {"ref": "RedLamp"}, "_greenLight": {"ref": "GreenLamp"},
     "_borderLights": {"ref": "Border:Image"}, "_speedAnimation": 0.5, "_maxSizeScale": 1.3}
  ],
  "children": [
    {"name": "Border", "components": [{"type": "RectTransform", "stretch": true}, {"type": "Image"}]},
    {"name": "RedLamp", "components": [{"type": "RectTransform", "anchoredPosition": [0, -100], "size": [150, 150]},
                                       {"type": "Image", "shape": "Circle"}]},
    {"name": "GreenLamp", "active": false,
     "components": [{"type": "RectTransform", "anchoredPosition": [0, 100], "size": [150, 150]},
                    {"type": "Image", "shape": "Circle"}]}
  ]})";

class UITrafficTest : public EngineTest {
 protected:
  UITrafficTest() {
    engine::RegisterUiComponents(engine->Registry());
    // The indicator's JSON names this type, so it must be registered before the template is
    // instantiated below.
    engine->Registry().Register<UI::UITraffic>();
    auto* level = engine->CreateGameObject("Level");
    level->AddComponent<EventManager>();
    probe = level->AddComponent<ColorProbe>();
    light = level->AddComponent<TrafficLights>();
    light->Initialize(1, 1, 1, 1);
    auto* canvas = engine->CreateGameObject("Canvas");
    canvas->AddComponent<engine::ui::Canvas>();
    indicator = engine->Instantiate(*TemplateFrom("Indicator", kIndicator), &canvas->transform());
    red = &indicator->transform().Find("RedLamp")->gameObject();
    // This lamp is authored inactive, so the lookup by name has to reach inactive children too.
    green = &indicator->transform().Find("GreenLamp")->gameObject();
    border = indicator->transform().Find("Border")->gameObject().GetComponent<engine::ui::Image>();
  }
  // Frames until the light has turned once more.
  void NextChange() {
    // The count is taken before stepping, and the loop stops in the very frame of the change, so
    // callers see the lamps as that frame left them. The final check fails both when nothing
    // turned within 300 frames and when two changes fell in one frame.
    size_t n = probe->changes.size();
    for (int i = 0; i < 300 && probe->changes.size() == n; ++i) Frames(1);
    ASSERT_EQ(probe->changes.size(), n + 1);
  }
  // What `lamp` shows over `frames`: its largest uniform scale, the scale it ends on,
  // and how many times it grew and then shrank again (one pulse is one peak).
  struct PulseShape {
    float top;
    float end;
    int peaks;
  };
  PulseShape Pulse(engine::GameObject& lamp, int frames) {
    // Starts from the scale the lamp has now, not from 1, because the frame of the change may
    // already have begun the growth.
    float top = lamp.transform().LocalScale().x;
    float last = top;
    bool growing = false;
    int peaks = 0;
    for (int i = 0; i < frames; ++i) {
      Frames(1);
      glm::vec3 s = lamp.transform().LocalScale();
      EXPECT_FLOAT_EQ(s.x, s.y);
      EXPECT_FLOAT_EQ(s.x, s.z);
      // A peak is counted at the first shrink after a growth, so scales of 1, 1.3, 1.1, 1 give one
      // peak and a top of 1.3. A lamp still growing at the end adds none, and the margin of 1e-5
      // keeps rounding from passing for movement.
      if (s.x > last + 1e-5f) growing = true;
      if (s.x < last - 1e-5f && growing) {
        growing = false;
        ++peaks;
      }
      last = s.x;
      top = std::max(top, s.x);
    }
    return {top, lamp.transform().LocalScale().x, peaks};
  }

  ColorProbe* probe;
  TrafficLights* light;
  engine::GameObject* indicator;
  engine::GameObject* red;
  engine::GameObject* green;
  engine::ui::Image* border;
};

// The game's own on-screen light must read without colour: the lamp UITraffic lights
// on red sits above the green one, and each carries its own symbol and word.
TEST(UITrafficContent, TheGamesLightPutsStopAboveGoEachWithASymbolAndAWord) {
  auto root = engine::ReadJsonFile(std::filesystem::path(STAMPEDE_SOURCE_CONTENT_DIR) / "Prefabs/UI/TrafficLight.json");
  // Points into root, which stays alive and unchanged to the end of the test.
  const nlohmann::json* traffic = nullptr;
  for (auto& c : root["components"])
    if (c["type"] == "UITraffic") traffic = &c;
  ASSERT_NE(traffic, nullptr);
  // The lamp's reference is compared with the names of direct children, so it must be a plain
  // name, not a path. A missing lamp is recorded as a failure, and root is returned so that the
  // caller still holds a valid reference.
  auto child = [&](const std::string& name) -> const nlohmann::json& {
    for (auto& c : root["children"])
      if (c["name"] == name) return c;
    ADD_FAILURE() << "no lamp " << name;
    return root;
  };
  // A lamp with no authored position counts as 0, the same as one without a RectTransform.
  auto rectY = [](const nlohmann::json& lamp) {
    for (auto& c : lamp["components"])
      if (c["type"] == "RectTransform") return c.value("anchoredPosition", std::vector<float>{0, 0})[1];
    return 0.f;
  };
  // Looks only at the lamp's direct children, so the lamp's own image is not taken for a symbol.
  // All texts are joined, which means the exact comparison with "STOP" or "GO" also rules out
  // extra words.
  auto words = [](const nlohmann::json& lamp) {
    std::string text;
    int symbols = 0;
    for (auto& part : lamp.value("children", nlohmann::json::array()))
      for (auto& c : part["components"]) {
        if (c["type"] == "Text") text += c.value("text", "");
        if (c["type"] == "UIIcon" || c["type"] == "Image") ++symbols;
      }
    return std::make_pair(text, symbols);
  };
  const auto& red = child((*traffic)["_redLight"]["ref"]);
  const auto& green = child((*traffic)["_greenLight"]["ref"]);
  EXPECT_LT(rectY(red), rectY(green)) << "canvas y grows downward: red is the upper lamp";
  EXPECT_EQ(words(red).first, "STOP");
  EXPECT_EQ(words(green).first, "GO");
  EXPECT_GE(words(red).second, 1);
  EXPECT_GE(words(green).second, 1);
}

TEST_F(UITrafficTest, AsAuthoredUntilTheFirstChange) {
  // The light has not been started, so no change can arrive during these frames.
  Frames(5);
  EXPECT_TRUE(red->ActiveSelf());
  EXPECT_FALSE(green->ActiveSelf());
  EXPECT_TRUE(border->Enabled());
  EXPECT_EQ(red->transform().LocalScale(), glm::vec3(1));
}

TEST_F(UITrafficTest, GreenShowsOnlyTheGreenLampWithOnePulseAndNoBorder) {
  light->StartWork();
  NextChange();
  EXPECT_FALSE(red->ActiveSelf());
  EXPECT_TRUE(green->ActiveSelf());
  EXPECT_FALSE(border->Enabled());
  // NextChange has already run the frame of the change, so 59 more make 60 frames, or 1 s: 0.5 s
  // out to 1.3 and 0.5 s back.
  auto [top, end, peaks] = Pulse(*green, 59);  // 1 s with the change's frame
  EXPECT_EQ(peaks, 1);
  EXPECT_NEAR(top, 1.3f, 0.01f);
  EXPECT_NEAR(end, 1.f, 1e-4f) << "out and back within 2 x 0.5 s";
}

TEST_F(UITrafficTest, RedShowsOnlyTheRedLampWithOnePulseAndTheBorder) {
  light->StartWork();
  NextChange();
  // The first change after the start is to green, so red takes a second one.
  NextChange();
  ASSERT_EQ(probe->changes.back().color, Color::RED);
  EXPECT_TRUE(red->ActiveSelf());
  EXPECT_FALSE(green->ActiveSelf());
  EXPECT_TRUE(border->Enabled());
  auto [top, end, peaks] = Pulse(*red, 59);
  EXPECT_EQ(peaks, 1);
  EXPECT_NEAR(top, 1.3f, 0.01f);
  EXPECT_NEAR(end, 1.f, 1e-4f);
}

TEST_F(UITrafficTest, ThePulseWaitsWhileTheGameIsPaused) {
  light->StartWork();
  NextChange();
  // About a third of the way through the 0.5 s growth, so the scale is caught while it is moving.
  Frames(10);
  float scale = green->transform().LocalScale().x;
  EXPECT_GT(scale, 1.05f);
  engine::Time::SetTimeScale(0);
  // 1.5 s is longer than the whole pulse; had it kept running, the scale would be back at 1, so
  // exact equality shows that it stood still.
  Frames(90);
  EXPECT_EQ(green->transform().LocalScale().x, scale);
}

TEST_F(UITrafficTest, TheIndicatorStillFollowsTheLightAfterAFight) {
  light->StartWork();
  NextChange();
  // Raised while green is showing, so the next change has to switch both lamps for the test to
  // pass.
  EventManager::TriggerEvent(CustomEventType::Fight);
  NextChange();
  EXPECT_TRUE(red->ActiveSelf());
  EXPECT_FALSE(green->ActiveSelf());
}

}  // namespace
