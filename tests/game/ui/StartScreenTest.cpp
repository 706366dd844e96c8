#include <optional>

#include "engine/input/InputSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTesting.h"
#include "game/core/Core.h"
#include "game/core/LevelController.h"
#include "tests/game/ui/ScreensFixture.h"
#include "tests/support/CaseNames.h"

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
  EXPECT_FALSE(TapStart()) << "the tap lands, but starting is not allowed yet";
  EXPECT_TRUE(StartButtonActive());

  Seconds(0.7f);  // past one second of real time since the first frame
  EXPECT_EQ(engine::Time::TimeScale(), 1.f) << "the panel's first close lets the level go";
  ASSERT_EQ(Raised(CustomEventType::OnSettings), 1);
  EXPECT_TRUE(TapStart());
  EXPECT_EQ(Raised(CustomEventType::OnGameplayStart), 1);
  EXPECT_FALSE(StartButtonActive()) << "the control is gone for the rest of the level";
  EXPECT_FALSE(TapStart());
  EXPECT_EQ(Raised(CustomEventType::OnGameplayStart), 1);
}

// How a press on the start screen starts the level: at once when it goes down, or,
// if it went down before starting was allowed, the moment it is allowed, as long as
// it is still held; a press that began on the shop's button or the settings button
// is theirs.
struct HeldPress {
  const char* name;
  const char* where;   // the button pressed, or "Space"
  float pressAt;       // seconds after the load
  int startsExpected;  // OnGameplayStart while held, before any release
};

class StartScreenHold : public StartScreen, public ::testing::WithParamInterface<HeldPress> {};

TEST_P(StartScreenHold, StartsWhileStillHeld) {
  const HeldPress& c = GetParam();
  Seconds(c.pressAt);
  const bool space = std::string(c.where) == "Space";
  auto& input = *engine::Input::System();
  if (space) {
    input.PressKey(engine::Key::Space);
  } else {
    const auto at = engine::ui::ButtonCenter(c.where);
    ASSERT_TRUE(at.has_value()) << c.where;
    input.PressPointer(engine::PointerSource::Mouse, *at);
  }
  Seconds(1.5f);  // held across the release at one second, whenever it began
  EXPECT_EQ(Raised(CustomEventType::OnGameplayStart), c.startsExpected) << "before any release";
  EXPECT_EQ(StartButtonActive(), c.startsExpected == 0);
  if (space)
    input.ReleaseKey(engine::Key::Space);
  else
    input.ReleasePointer(engine::PointerSource::Mouse, engine::Input::PointerPosition());
  Frames(2);
  EXPECT_EQ(Raised(CustomEventType::OnGameplayStart), 1) << "the release never starts a second time";
}

using testing_support::PrintTo;

INSTANTIATE_TEST_SUITE_P(Presses, StartScreenHold,
                         ::testing::Values(HeldPress{"AfterTheRelease", "StartButton", 1.2f, 1},
                                           HeldPress{"BeforeTheRelease", "StartButton", 0.3f, 1},
                                           HeldPress{"SpaceAfterTheRelease", "Space", 1.2f, 1},
                                           HeldPress{"OnTheBuyButton", "BuyButton", 1.2f, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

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
  EXPECT_TRUE(TapStart());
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
  // A run told to play level 7 shows 7, though 12 stays stored.
  LevelController::ForcedLevel = 7;
  LoadLevel();
  LevelController::ForcedLevel.reset();
  EXPECT_EQ(TextOf("FirstScreen/LevelCaption/Text"), "CHALLENGE 7");
  EXPECT_EQ(TextOf("GameplayScreen/LevelCaption/Text"), "CHALLENGE 7");
}

// A ring drawn round the prompt alone would cut through the how-to line just under it;
// the start control's ring takes both lines in.
TEST_F(StartScreen, TheStartControlsFocusRingTakesInTheHowToLine) {
  engine::ui::Button* start = engine::ui::FindButton("StartButton");
  ASSERT_NE(start, nullptr);
  ASSERT_NE(start->FocusRing(), nullptr);
  struct Box {
    glm::vec2 min, max;
  };
  auto box = [&](const engine::GameObject& object) -> std::optional<Box> {
    for (const engine::ui::LaidOutElement& e : ui->Layout())
      if (e.object == &object) {
        const glm::vec2 a(e.toScreen * glm::vec3(e.rectMin, 1.f)), b(e.toScreen * glm::vec3(e.rectMin + e.size, 1.f));
        return Box{glm::min(a, b), glm::max(a, b)};
      }
    return std::nullopt;
  };
  const auto ring = box(start->FocusRing()->gameObject());
  const auto hint = box(At("FirstScreen/TapToPlay/Hint"));
  ASSERT_TRUE(ring && hint);
  EXPECT_TRUE(glm::all(glm::lessThanEqual(ring->min, hint->min)) && glm::all(glm::lessThanEqual(hint->max, ring->max)))
      << "ring " << ring->min.x << "," << ring->min.y << " to " << ring->max.x << "," << ring->max.y << "; hint "
      << hint->min.x << "," << hint->min.y << " to " << hint->max.x << "," << hint->max.y;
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
