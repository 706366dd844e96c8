#include "engine/ui/UiTesting.h"
#include "game/core/Core.h"
#include "tests/game/ui/ScreensFixture.h"

using namespace screens_test;

namespace {

class StartScreen : public ScreensTest {
 protected:
  void SetUp() override { LoadLevel(); }
  bool StartButtonActive() { return At("FirstScreen/TapToPlay/StartButton").ActiveSelf(); }
};

TEST_F(StartScreen, ATapInTheFirstSecondDoesNothingAndOneAfterTheReleaseStarts) {
  Frames(30);
  EXPECT_EQ(engine::Time::TimeScale(), 0.f) << "the level waits frozen";
  EXPECT_TRUE(Click("StartButton")) << "the tap lands, but starting is not allowed yet";
  EXPECT_EQ(Raised(CustomEventType::OnGameplayStart), 0);
  EXPECT_TRUE(StartButtonActive());

  Seconds(0.7f);  // past one second of real time since the first frame
  EXPECT_EQ(engine::Time::TimeScale(), 1.f) << "the panel's first close lets the level go";
  ASSERT_EQ(Raised(CustomEventType::OnSettings), 1);
  EXPECT_TRUE(Click("StartButton"));
  EXPECT_EQ(Raised(CustomEventType::OnGameplayStart), 1);
  EXPECT_FALSE(StartButtonActive()) << "the control is gone for the rest of the level";
  EXPECT_FALSE(Click("StartButton"));
  EXPECT_EQ(Raised(CustomEventType::OnGameplayStart), 1);
}

TEST_F(StartScreen, TheReleaseComesOnRealTimeWhileTheGameIsFrozen) {
  // Slow frames do not matter: real time counts, and game time stands still.
  for (int i = 0; i < 4; ++i) engine->RunFrame(0.2f);
  EXPECT_EQ(Raised(CustomEventType::OnSettings), 0);
  engine->RunFrame(0.2f);
  engine->RunFrame(0.2f);
  EXPECT_EQ(Raised(CustomEventType::OnSettings), 1);
  EXPECT_TRUE(events.back().payload.GetBool("canMove"));
}

TEST_F(StartScreen, ATapWhileThePanelIsOpenDoesNothingAndStartsOnceItIsClosed) {
  WaitForRelease();
  ASSERT_TRUE(Click("SettingsButton"));
  EXPECT_EQ(engine::Time::TimeScale(), 0.f);
  ASSERT_NE(Core::Instance(), nullptr);
  EXPECT_TRUE(Core::Instance()->IsGameOnPause);
  // At once, while the panel grows, and once it lies over the whole screen.
  engine::ui::TapAt({540, 1700});
  Seconds(0.6f);
  engine::ui::TapAt({540, 1700});
  EXPECT_EQ(Raised(CustomEventType::OnGameplayStart), 0);

  ASSERT_TRUE(Click("CloseButton"));
  EXPECT_EQ(engine::Time::TimeScale(), 1.f);
  EXPECT_FALSE(Core::Instance()->IsGameOnPause);
  Seconds(0.6f);
  EXPECT_TRUE(Click("StartButton"));
  EXPECT_EQ(Raised(CustomEventType::OnGameplayStart), 1);
}

TEST_F(StartScreen, ShowsTheStoredLevelAndCoinsAndTheOneLineHowToPlay) {
  EXPECT_EQ(TextOf("FirstScreen/LevelCaption/Text"), "CHALLENGE 1") << "nothing stored yet";
  EXPECT_EQ(TextOf("FirstScreen/CoinHolder/Value"), "0");
  EXPECT_EQ(TextOf("FirstScreen/TapToPlay/Hint"), "Hold to run. Let go on red.");
  Save().SetInt(SaveKey::LevelNumber, 12);
  Save().SetInt(SaveKey::CoinValue, 340);
  LoadLevel();
  EXPECT_EQ(TextOf("FirstScreen/LevelCaption/Text"), "CHALLENGE 12");
  EXPECT_EQ(TextOf("FirstScreen/CoinHolder/Value"), "340");
  EXPECT_EQ(TextOf("ShopScreen/BuyButton/Price/Value"), "50") << "the game's price";
}

TEST_F(StartScreen, ThePromptKeepsBreathingWhileTheLevelWaits) {
  WaitForRelease();
  float low = 10, high = 0;
  for (int i = 0; i < 90; ++i) {
    Frames(1);
    float s = Scale("FirstScreen/TapToPlay/Prompt");
    low = std::min(low, s);
    high = std::max(high, s);
  }
  EXPECT_LT(low, 1.02f);
  EXPECT_GT(high, 1.06f);
  EXPECT_LE(high, 1.08f + 1e-4f);
}

}  // namespace
