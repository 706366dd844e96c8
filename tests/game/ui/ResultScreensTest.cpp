/*
 * Checks what follows the end of a level: coins paid, the win and lose screens, the next and retry
 * buttons, the offer to watch a best run and the offer of a red warning. The fixture loads a
 * level, stores 120 coins and starts play; a test then announces a win or a loss and reads texts,
 * scales, the save and the scene load count. The red warning tests also use the preference store
 * shared by the whole process, so they replace it before and after each run.
 */
#include <cmath>

#include "engine/platform/PreferenceStore.h"
#include "engine/ui/Image.h"
#include "game/services/PlayerOptions.h"
#include "game/ui/UIRedWarningOffer.h"
#include "game/ui/UIWinScreen.h"
#include "tests/game/ui/ScreensFixture.h"
#include "tests/support/CaseNames.h"
#include "tests/support/TempDir.h"

using namespace screens_test;

namespace {

class ResultScreens : public ScreensTest {
 protected:
  void SetUp() override {
    Save().SetInt(SaveKey::CoinValue, 120);
    WaitForRelease();
    ASSERT_TRUE(TapStart());
    Seconds(0.5f);
  }
  // The constructor runs before SetUp, so a save already exists when SetUp, here or in a derived
  // fixture, writes the coins.
  ResultScreens() { LoadLevel(); }

  // The finish freezes the game, then announces the survivors.
  void Win(int survivors) {
    engine::Time::SetTimeScale(0.f);
    Raise(CustomEventType::OnWin, {{"playerValue", int32_t{survivors}}});
  }
  float GlowAngle() {
    // The turn about the axis out of the screen, in degrees 0..360.
    glm::quat q = At("WinScreen/Glow").transform().LocalRotation();
    // Twice the arctangent lies between -360 and 360; adding 720 makes it positive before the
    // remainder is taken. A turn of -90 becomes 630 and then 270.
    return std::fmod(glm::degrees(2.f * std::atan2(q.z, q.w)) + 720.f, 360.f);
  }
};

// A win with its expected outcome. The fixture starts from 120 coins and each survivor pays ten,
// so 7 survivors show "+70" and leave 190.
struct Reward {
  int survivors;
  const char* shown;
  int balance;
};

class WinRewards : public ResultScreens, public ::testing::WithParamInterface<Reward> {};

TEST_P(WinRewards, PaysTenCoinsPerSurvivorAndEveryCoinTextShowsTheNewBalance) {
  const Reward& r = GetParam();
  Win(r.survivors);
  EXPECT_EQ(TextOf("WinScreen/CoinWinHolder/Value"), r.shown);
  EXPECT_EQ(Coins(), r.balance);
  const std::string balance = std::to_string(r.balance);
  EXPECT_EQ(TextOf("WinScreen/CoinHolder/Value"), balance);
  EXPECT_EQ(TextOf("GameplayScreen/CoinHolder/Value"), balance);
  EXPECT_EQ(TextOf("FirstScreen/CoinHolder/Value"), balance);
  // One announcement serves all three coin texts; a second would mean that the reward was paid or
  // reported twice.
  EXPECT_EQ(Raised(CustomEventType::OnCoinChange), 1);
}

// GoogleTest finds this by the type's namespace and uses it to print the parameter readably in its
// messages.
void PrintTo(const Reward& c, std::ostream* os) { *os << c.survivors << " survivors"; }

INSTANTIATE_TEST_SUITE_P(Survivors, WinRewards,
                         ::testing::Values(Reward{7, "+70", 190}, Reward{0, "+0", 120}, Reward{30, "+300", 420}),
                         [](const ::testing::TestParamInfo<Reward>& info) {
                           return std::to_string(info.param.survivors) + "Survivors";
                         });

TEST_F(ResultScreens, TheWinScreenComesUpWithItsFanfareWhileTheGameIsFrozen) {
  Win(3);
  EXPECT_EQ(engine::Time::TimeScale(), 1.f) << "the switch to a result screen runs the game again";
  EXPECT_EQ(SoundsPlaying("victory"), 1);
  Seconds(0.6f);
  for (const char* shown : {"WinScreen/NextButton", "WinScreen/WinImage", "WinScreen/CoinHolder",
                            "WinScreen/CoinWinHolder", "WinScreen/LevelCaption"})
    EXPECT_NEAR(Scale(shown), 1.f, 0.02f) << shown;
  EXPECT_NEAR(At("WinScreen/Background").GetComponent<engine::ui::Image>()->Alpha(), 0.7f, 1e-3f);
  EXPECT_NEAR(At("WinScreen/Glow").GetComponent<engine::ui::Image>()->Alpha(), 1.f, 1e-3f);
  EXPECT_EQ(Scale("LoseScreen/RetryButton"), 0.f);
}

TEST_F(ResultScreens, TheGlowSpinsAndPulsesOnRealTimeForAsLongAsTheScreenIsUp) {
  Win(2);
  Frames(1);
  // Winning set the scale back to 1, so it is stopped again here. Anything that still moves must
  // run on unscaled time.
  engine::Time::SetTimeScale(0.f);  // whatever the game does meanwhile
  float previous = GlowAngle();
  float smallest = 10, largest = 0, turned = 0;
  // 720 frames are 12 s, or 216 degrees at 18 a second. That passes 180, where a spin made of a
  // single half turn would stop or reverse.
  for (int i = 0; i < 60 * 12; ++i) {
    Frames(1);
    float angle = GlowAngle();
    // Takes the difference into -180 to 180, so a step from 359.9 to 0.2 counts as 0.3 and not as
    // -359.7.
    float step = std::remainder(angle - previous, 360.f);
    // A steady 18 degrees a second, one way round (the short way to half a turn).
    EXPECT_NEAR(std::abs(step), 18.f / 60.f, 0.02f) << "frame " << i;
    // The first step has nothing to be compared with, as the sum is still 0; it sets the direction
    // for the others.
    if (i > 0) {
      EXPECT_EQ(step > 0, turned > 0) << "the spin keeps its direction, frame " << i;
    }
    turned += step;
    previous = angle;
    smallest = std::min(smallest, Scale("WinScreen/Glow"));
    largest = std::max(largest, Scale("WinScreen/Glow"));
  }
  EXPECT_NEAR(std::abs(turned), 12 * 18.f, 0.5f) << "past the first half turn, the spin goes on";
  EXPECT_NEAR(largest, 2.f, 0.01f);
  EXPECT_NEAR(smallest, 1.f, 0.01f);
}

TEST_F(ResultScreens, NextAdvancesTheLevelAndReloadsTheScene) {
  Win(1);
  Seconds(2.f);
  const int loadsBefore = engine->Scenes().LoadCount();
  ASSERT_TRUE(Click("NextButton"));
  EXPECT_EQ(SoundsPlaying("button"), 1);
  // The number is stored during the click itself, while the scene load shows only after the next
  // frame.
  EXPECT_EQ(Save().GetInt(SaveKey::LevelNumber, 1), 2);
  Frames(1);
  EXPECT_EQ(engine->Scenes().LoadCount(), loadsBefore + 1);
  EXPECT_EQ(TextOf("FirstScreen/LevelCaption/Text"), "CHALLENGE 2");
  EXPECT_EQ(TextOf("FirstScreen/CoinHolder/Value"), "130");
  EXPECT_EQ(Scale("WinScreen/NextButton"), 0.f) << "the new level starts on its start screen";
}

TEST_F(ResultScreens, RetryReloadsTheSameLevelWithTheCoinsAsTheyStood) {
  // Differs from the 120 that SetUp stored, so the 70 after the reload shows that the attempt's
  // spending was not undone.
  Save().SetInt(SaveKey::CoinValue, 70);  // spent in the shop during the attempt
  Raise(CustomEventType::OnLose);
  EXPECT_EQ(engine::Time::TimeScale(), 1.f);
  Seconds(0.6f);
  EXPECT_NEAR(Scale("LoseScreen/RetryButton"), 1.f, 0.02f);
  EXPECT_NEAR(Scale("LoseScreen/LoseImage"), 1.f, 0.02f);
  EXPECT_NEAR(At("LoseScreen/Background").GetComponent<engine::ui::Image>()->Alpha(), 0.7f, 1e-3f);
  EXPECT_EQ(Scale("WinScreen/NextButton"), 0.f);

  const int loadsBefore = engine->Scenes().LoadCount();
  ASSERT_TRUE(Click("RetryButton"));
  Frames(1);
  EXPECT_EQ(engine->Scenes().LoadCount(), loadsBefore + 1);
  EXPECT_EQ(Save().GetInt(SaveKey::LevelNumber, 1), 1);
  EXPECT_EQ(TextOf("FirstScreen/LevelCaption/Text"), "CHALLENGE 1");
  EXPECT_EQ(TextOf("FirstScreen/CoinHolder/Value"), "70");
}

}  // namespace

namespace {

// "Watch best run": offered only where the program can play it and a best run is kept.
TEST_F(ResultScreens, WatchBestRunIsOfferedOnlyWithAKeptRunAndAsksForThisLevel) {
  testing_support::TempDir data;
  auto* win = engine->FindObjectOfType<UI::UIWinScreen>();
  ASSERT_NE(win, nullptr);
  int asked = 0;
  win->OnWatchBestRun = [&asked](int level) { asked = level; };
  win->bestRunFolder = data.Path();

  Win(3);
  Seconds(1.f);
  EXPECT_EQ(Scale("WinScreen/WatchButton"), 0.f) << "no run of this level is kept yet";
  EXPECT_FALSE(Click("WatchButton"));

  // The run is put in place while the screen is away, and showing the screen again finds it. The
  // level number in the file's name is the one the button asks for.
  win->Hide();
  data.Write("replays/level-1.replay", "kept");
  win->Show();
  Seconds(1.f);
  EXPECT_EQ(Scale("WinScreen/WatchButton"), 1.f);
  ASSERT_TRUE(Click("WatchButton"));
  EXPECT_EQ(asked, 1);
}

}  // namespace

namespace {

// After two losses in a row to the watchers the lose screen offers the red warning.
class RedWarningOffer : public ResultScreens {
 protected:
  void SetUp() override {
    // The count of losses lives in the shared store, so a fresh one keeps earlier tests from
    // adding to it.
    engine::PreferenceStore::Shared() = engine::PreferenceStore();
    ResultScreens::SetUp();
  }
  void TearDown() override { engine::PreferenceStore::Shared() = engine::PreferenceStore(); }
  UI::UIRedWarningOffer& Offer() { return *engine->FindObjectOfType<UI::UIRedWarningOffer>(); }
  // The crowd shot to nothing, then the loss; the next attempt is a fresh level.
  void Caught() {
    // The crowd count has to reach zero before the loss is raised: that is what tells a catch from
    // time running out. The key must be spelled exactly as it is here.
    Raise(CustomEventType::OnPlayerChange, {{"quantyti", int32_t{0}}});
    Raise(CustomEventType::OnLose);
    Seconds(0.5f);
  }
};

TEST_F(RedWarningOffer, ComesAfterTheSecondCatchInARowAndTurnsTheWarningOn) {
  Caught();
  EXPECT_FALSE(Offer().IsOffered());
  EXPECT_EQ(Scale("LoseScreen/RedWarningOffer"), 0.f);
  // The reload replaces the scene between the two catches, so the count has to outlive it, which
  // it does in the preferences.
  LoadLevel();
  WaitForRelease();
  ASSERT_TRUE(TapStart());
  Caught();
  EXPECT_TRUE(Offer().IsOffered());
  EXPECT_EQ(Scale("LoseScreen/RedWarningOffer"), 1.f);
  ASSERT_TRUE(Click("Yes"));
  EXPECT_TRUE(PlayerOptions::RedWarning());
  EXPECT_FALSE(Offer().IsOffered());
}

// There are three catches here but never two in a row: the count goes from 1 to 0 on the timeout,
// from 1 to 0 on the win, and ends at 1, short of the two that bring the offer.
TEST_F(RedWarningOffer, TimeRunningOutOrAWinStartsTheCountAgain) {
  Caught();
  LoadLevel();
  // Time's up: members are still on the course.
  Raise(CustomEventType::OnPlayerChange, {{"quantyti", int32_t{3}}});
  Raise(CustomEventType::OnLose);
  EXPECT_EQ(engine::PreferenceStore::Shared().GetInt(UI::UIRedWarningOffer::CountKey), 0);
  LoadLevel();
  Caught();
  LoadLevel();
  Raise(CustomEventType::OnWin, {{"playerValue", int32_t{2}}});
  EXPECT_EQ(engine::PreferenceStore::Shared().GetInt(UI::UIRedWarningOffer::CountKey), 0);
  LoadLevel();
  Caught();
  EXPECT_FALSE(Offer().IsOffered());
}

}  // namespace
