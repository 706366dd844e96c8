// The settings panel's desktop buttons: restarting the level and quitting the game.
#include "engine/core/SceneManager.h"
#include "tests/game/ui/ScreensFixture.h"

using namespace screens_test;

namespace {

// Clicks the panel's restart and quit buttons and judges them by the scene manager's load count
// and the engine's quit request. SetUp waits for the level's release and starts it, so Open brings
// the panel up over a level already in play. The closed-panel test never calls Open and expects
// both clicks to fail.
class SettingsPanelDesktop : public ScreensTest {
 protected:
  void SetUp() override {
    LoadLevel();
    WaitForRelease();
    ASSERT_TRUE(TapStart());
    Seconds(0.5f);
  }
  void Open() {
    ASSERT_TRUE(Click("SettingsButton"));
    Seconds(0.6f);  // grown in
  }
};

TEST_F(SettingsPanelDesktop, RestartAndQuitSleepWhileThePanelIsClosed) {
  const int loadsBefore = engine->Scenes().LoadCount();
  EXPECT_FALSE(Click("RestartButton"));
  EXPECT_FALSE(Click("QuitButton"));
  Frames(2);
  EXPECT_EQ(engine->Scenes().LoadCount(), loadsBefore);
  EXPECT_FALSE(engine->QuitRequested());
}

TEST_F(SettingsPanelDesktop, RestartLoadsTheLevelAgainFromItsStart) {
  Open();
  // Read after SetUp's own load, so only the difference matters.
  const int loadsBefore = engine->Scenes().LoadCount();
  ASSERT_TRUE(Click("RestartButton"));
  Frames(2);
  EXPECT_EQ(engine->Scenes().LoadCount(), loadsBefore + 1);
  EXPECT_FALSE(engine->QuitRequested());
  // The fresh level waits for its start as any new attempt does.
  WaitForRelease();
  EXPECT_TRUE(TapStart());
  // SetUp's TapStart raised the first one; the tap after the restart raises the second.
  EXPECT_EQ(Raised(CustomEventType::OnGameplayStart), 2);
}

TEST_F(SettingsPanelDesktop, QuitAsksTheProgramToEndWithoutLoadingAnything) {
  Open();
  const int loadsBefore = engine->Scenes().LoadCount();
  ASSERT_TRUE(Click("QuitButton"));
  EXPECT_TRUE(engine->QuitRequested());
  Frames(1);
  EXPECT_EQ(engine->Scenes().LoadCount(), loadsBefore);
}

}  // namespace
