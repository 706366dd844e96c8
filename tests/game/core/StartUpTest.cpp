/*
 * Runs the game's start from the loading scene into the game scene, with a Core object present in
 * both. The fixture loads the first scene but steps no frame, so a test can look at the state
 * before the first update. The bar's fill holds back the switch of scenes, and the Core that came
 * first survives it.
 */
#include "engine/core/Time.h"
#include "engine/ui/Image.h"
#include "game/core/Core.h"
#include "game/core/LoadScreenController.h"
#include "tests/support/EngineFixture.h"

using namespace testing_support;

namespace {

class StartUpTest : public EngineTest {
 protected:
  StartUpTest() {
    engine->Registry().Register<Core>();
    engine->Registry().Register<LoadScreenController>();
    engine->Registry().Register<engine::ui::Image>();
    // The order in this list gives the build indices: Startup is 0 and Game is 1.
    content.Write("Scenes/build.json", R"({"scenes": ["Startup", "Game"]})");
    content.Write("Scenes/Startup.json", R"({"objects": [
      {"name": "Core", "components": [{"type": "Core"}, {"type": "Probe", "label": "core"}]},
      {"name": "Loading", "components": [
        {"type": "LoadScreenController", "progressBar": {"ref": "Bar:Image"}}],
       "children": [{"name": "Bar", "components": [{"type": "Image"}]}]} ]})");
    // The game scene carries a second core, as a scene that is loaded again might.
    content.Write("Scenes/Game.json", R"({"objects": [
      {"name": "Core", "components": [{"type": "Core"}, {"type": "Probe", "label": "copy"}]},
      {"name": "Level", "components": [{"type": "Probe", "label": "level"}]} ]})");
    engine->Scenes().LoadBuildSettings();
    engine->Scenes().LoadSceneNow(0);
  }
};

TEST_F(StartUpTest, TheBarFillsAtMostAQuarterPerSecondAndOnlyAFullBarSwitches) {
  auto* bar = engine->Find("Bar")->GetComponent<engine::ui::Image>();
  float last = 0;
  int frames = 0;
  // The limit of 600 frames ends the loop even if the switch does not come.
  while (engine->Scenes().ActiveSceneBuildIndex() == 0 && frames < 600) {
    Frames(1);
    ++frames;
    // The bar belongs to the start-up scene, so it must not be read once that scene has been
    // replaced.
    if (engine->Scenes().ActiveSceneBuildIndex() != 0) break;
    float fill = bar->FillAmount();
    // A quarter per second is about 0.00417 per frame, which fills the bar in 240 frames; 1e-6
    // allows for rounding.
    EXPECT_LE(fill - last, 0.25f / 60.f + 1e-6f) << "frame " << frames;
    EXPECT_GE(fill, last);
    last = fill;
  }
  EXPECT_FLOAT_EQ(last, 1.f) << "the bar was full before the switch";
  EXPECT_GE(frames, 240) << "four seconds at the default speed";
  EXPECT_LE(frames, 243);
  EXPECT_EQ(engine->Scenes().ActiveSceneName(), "Game");
}

TEST_F(StartUpTest, ASecondCoreRemovesItsWholeObjectAndTheFirstStays) {
  Core* first = Core::Instance();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(engine::Time::TargetFrameRate(), -1) << "the frame rate is set on the first frame";
  Frames(1);
  EXPECT_EQ(engine::Time::TargetFrameRate(), 60);
  engine->Scenes().LoadScene("Game");
  Frames(2);
  EXPECT_EQ(Core::Instance(), first);
  int cores = 0;
  // Entries of the object list can be null, hence the check before the name is read.
  for (auto& go : engine->Objects())
    if (go && go->Name() == "Core") ++cores;
  EXPECT_EQ(cores, 1);
  // The probe beside the second core never updated, so that object was gone before its first
  // update. The level probe below shows that the game scene did run.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "copy.Update"), 0);
  EXPECT_NE(std::find(calls.begin(), calls.end(), "level.Update"), calls.end());
  first->SetTimeScale(0);
  EXPECT_TRUE(first->IsGameOnPause);
  EXPECT_EQ(engine::Time::TimeScale(), 0.f);
  first->SetTimeScale(1);
  EXPECT_FALSE(first->IsGameOnPause);
}

}  // namespace
