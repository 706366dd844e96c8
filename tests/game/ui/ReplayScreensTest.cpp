// What the screens give a player to come back for and to understand a run: the
// progress bar, the reason of a loss, stars and best results, the campaign's end, a
// price out of reach, and the first level's hints.
#include <cmath>

#include "engine/input/InputSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/LevelController.h"
#include "game/core/LevelStaticData.h"
#include "game/light/TrafficLights.h"
#include "game/ui/LevelRecord.h"
#include "game/ui/UISupport.h"
#include "tests/game/ui/ScreensFixture.h"
#include "tests/support/CaseNames.h"

using namespace screens_test;

namespace {

using Color = UI::Traffic::TrafficLights::ActiveColor;

// Plays levels through the game's screens and reads back what they show. Play sets up and starts a
// level, Win ends it with a chosen number of survivors, and the other helpers read alpha and stars
// by path.
class Played : public ScreensTest {
 protected:
  // Level `level` stored, `crowd` members when play starts.
  void Play(int crowd = 10, int level = 2) {
    // A save must exist before the level number can be stored, and the load after that is what
    // makes the level use it. The save outlives a load, so later calls in the same test skip this
    // first one.
    if (!SaveManager::Instance()) LoadLevel(crowd);
    Save().SetInt(SaveKey::LevelNumber, level);
    LoadLevel(crowd);
    WaitForRelease();
    // A failed assertion leaves only this helper; the calling test goes on.
    ASSERT_TRUE(TapStart());
    Seconds(0.6f);
  }
  void Win(int survivors) {
    // Play stands still while the win screen opens; Seconds counts real time, so its wait still
    // ends with the scale at 0.
    engine::Time::SetTimeScale(0.f);
    Level().SetCrowd(survivors);
    Raise(CustomEventType::OnWin, {{"playerValue", int32_t{survivors}}});
    Seconds(1.f);
  }
  // An Image is preferred over a Text on the same object. With neither, -1 matches no real alpha,
  // so the comparison fails instead of passing by accident.
  float AlphaOf(const std::string& path) {
    engine::GameObject& go = At(path);
    if (auto* image = go.GetComponent<engine::ui::Image>()) return image->Alpha();
    if (auto* text = go.GetComponent<engine::ui::Text>()) return text->Alpha();
    return -1;
  }
  bool StarLit(const std::string& path) { return At(path).GetComponent<engine::ui::Image>()->Color().a > 0.9f; }
  int StarsLit(const std::string& group) {
    int lit = 0;
    for (const char* star : {"/Star1", "/Star2", "/Star3"}) lit += StarLit(group + star);
    return lit;
  }
};

// ---------------------------------------------------------------- progress

TEST_F(Played, TheProgressBarFollowsTheMemberFurthestAlongTheCourse) {
  Play(3);
  EXPECT_NEAR(Scale("GameplayScreen/Progress"), 1.f, 0.02f);
  auto* fill = At("GameplayScreen/Progress/Track/Fill").GetComponent<engine::ui::Image>();
  auto members = PlayersController::Instance()->Live();
  ASSERT_EQ(members.size(), 3u);
  Frames(1);
  EXPECT_EQ(fill->FillAmount(), 0.f) << "behind the start point counts as the start";
  // The course starts at z 10 and is 100 units long, so z 40 gives (40 - 10) / 100 = 0.3 and z 70
  // gives 0.6; the bar takes the larger.
  members[0]->transform().SetPosition({0, 0, 40});
  members[1]->transform().SetPosition({0, 0, 70});
  Frames(1);
  EXPECT_NEAR(fill->FillAmount(), 0.6f, 1e-5f) << "the leader, not the crowd's middle";
  // The member at z 70 goes and members[0] at z 40 stays, so the fill drops back to 0.3: the bar
  // does not hold on to the furthest point reached.
  Level().SetCrowd(1);  // the leader falls: the bar shows the one left
  Frames(1);
  EXPECT_NEAR(fill->FillAmount(), 0.3f, 1e-5f);
  // (130 - 10) / 100 would be 1.2; the fill stops at 1.
  members[0]->transform().SetPosition({0, 0, 130});
  Frames(1);
  EXPECT_EQ(fill->FillAmount(), 1.f) << "past the finish is the finish";
}

// ---------------------------------------------------------------- the lose screen

struct LossCase {
  const char* name;
  bool fight;
  int crowdLeft;
  const char* reason;
};

class LoseReasons : public Played, public ::testing::WithParamInterface<LossCase> {};

TEST_P(LoseReasons, TheLoseScreenSaysWhy) {
  const LossCase& c = GetParam();
  Play(5);
  // The reason follows from two facts: the members left and whether a fight took place. With
  // members left, the time ran out, even after a fight; with none left, the fight tells a lost
  // fight from a crowd that was caught.
  if (c.fight) Raise(CustomEventType::Fight);
  Level().SetCrowd(c.crowdLeft);
  Raise(CustomEventType::OnLose);
  Seconds(0.6f);
  EXPECT_EQ(TextOf("LoseScreen/Reason/Value"), c.reason);
  EXPECT_NEAR(Scale("LoseScreen/Reason"), 1.f, 0.02f);
}

using testing_support::PrintTo;

INSTANTIATE_TEST_SUITE_P(Losses, LoseReasons,
                         ::testing::Values(LossCase{"TheCountdown", false, 3, "Time's up"},
                                           LossCase{"TheCountdownAfterAFightWasWon", true, 2, "Time's up"},
                                           LossCase{"TheWatchers", false, 0, "Your crowd was caught"},
                                           LossCase{"AFight", true, 0, "Lost the fight"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- stars and best results

TEST(LevelStars, FollowTheShareOfTheCrowdThatSetOff) {
  struct Row {
    int survivors, setOff, stars;
  } rows[] = {
      {0, 10, 1}, {4, 10, 1}, {5, 10, 2}, {7, 10, 2}, {8, 10, 3}, {10, 10, 3}, {14, 10, 3} /* picked up on the way */,
      {0, 0, 1} /* a win is a win */};
  // Both shares are inclusive: 5 of 10 is 0.5 and earns the second star, 8 of 10 is 0.8 and earns
  // the third, while 4 and 7 fall just short. A set-off count of 0 has no share to work out and
  // still gives one star.
  for (const Row& r : rows)
    EXPECT_EQ(StarsFor(r.survivors, r.setOff, 0.5f, 0.8f), r.stars) << r.survivors << " of " << r.setOff;
}

TEST_F(Played, TheWinScreenRatesTheWinAndKeepsTheBestPerLevel) {
  const LevelStaticData rule = *engine->Resources().Load<LevelStaticData>("StaticData/Level_2");
  // The smallest number out of 10 that earns two stars. A share of 0.45 gives 4.5 and rounds up to
  // 5; the 1e-4 keeps a product such as 5.0000005 from becoming 6.
  const int twoStars = static_cast<int>(std::ceil(rule.twoStarShare * 10.f - 1e-4f));
  // At 0, the later Win(0) would be no worse than this record; above 10, a crowd of 10 could not
  // reach it.
  ASSERT_GT(twoStars, 0);
  ASSERT_LE(twoStars, 10);

  // The first win: no record to beat, so it becomes the record.
  Play(10, 2);
  Win(twoStars);
  EXPECT_EQ(TextOf("WinScreen/SurvivorsHolder/Value"), std::to_string(twoStars) + " / 10");
  EXPECT_EQ(StarsLit("WinScreen/Stars"),
            twoStars >= static_cast<int>(std::ceil(rule.threeStarShare * 10.f - 1e-4f)) ? 3 : 2);
  const int firstStars = StarsLit("WinScreen/Stars");
  EXPECT_NEAR(Scale("WinScreen/Stars/Star3"), 1.f, 0.05f);
  EXPECT_EQ(TextOf("WinScreen/BestHolder/Label"), "BEST");
  EXPECT_EQ(Save().GetInt(SaveKey::BestStars, 2, 0), firstStars);
  EXPECT_EQ(Save().GetInt(SaveKey::BestSurvivors, 2, 0), twoStars);

  // A worse win leaves the record and shows it.
  Play(10, 2);
  // No survivors still earns one star, less than the two or three on record, so the stored best
  // must not move.
  Win(0);
  EXPECT_EQ(StarsLit("WinScreen/Stars"), 1);
  EXPECT_EQ(TextOf("WinScreen/BestHolder/Label"), "BEST");
  EXPECT_EQ(StarsLit("WinScreen/BestHolder"), firstStars);
  EXPECT_EQ(TextOf("WinScreen/BestHolder/Value"), std::to_string(twoStars));

  // A whole crowd home beats it.
  Play(10, 2);
  Win(10);
  EXPECT_EQ(StarsLit("WinScreen/Stars"), 3);
  EXPECT_EQ(TextOf("WinScreen/BestHolder/Label"), "New best!");
  EXPECT_EQ(StarsLit("WinScreen/BestHolder"), 3);
  EXPECT_EQ(Save().GetInt(SaveKey::BestStars, 2, 0), 3);
  EXPECT_EQ(Save().GetInt(SaveKey::BestSurvivors, 2, 0), 10);
  EXPECT_FALSE(Save().saver->HasKey("BestStars_1")) << "other levels keep no record";
}

TEST_F(Played, AMissingOrDamagedRecordReadsAsNone) {
  Play(3, 4);
  EXPECT_FALSE(ReadBestRecord(4).has_value());
  Save().saver->SetValue("BestStars_4", "7");
  Save().saver->SetValue("BestSurvivors_4", "5");
  EXPECT_FALSE(ReadBestRecord(4).has_value()) << "there are no seven stars";
  // Not a number at all. BestSurvivors_4 stays at a valid 5 throughout, so the stars alone decide
  // whether the record counts.
  Save().saver->SetValue("BestStars_4", "two");
  EXPECT_FALSE(ReadBestRecord(4).has_value());
  Save().saver->SetValue("BestStars_4", "2");
  ASSERT_TRUE(ReadBestRecord(4).has_value());
  EXPECT_EQ(ReadBestRecord(4)->survivors, 5);
  // Stars weigh more than survivors: 3 of 3 gives three stars and beats two, though 3 survivors
  // are fewer than the stored 5.
  Win(3);
  EXPECT_EQ(TextOf("WinScreen/BestHolder/Label"), "New best!") << "3 of 3 home beats two stars";
}

// ---------------------------------------------------------------- the campaign's end

TEST_F(Played, WinningTheLastAuthoredLevelShowsTheCampaignsEndOnceBeforeGoingOn) {
  // Loaded first because the number of levels is asked from the LevelController, which has to
  // exist by then.
  LoadLevel();
  const int last = LevelController::Instance()->NumberLevels();
  Play(3, last);
  Win(3);
  const int loadsBefore = engine->Scenes().LoadCount();
  ASSERT_TRUE(Click("NextButton"));
  Seconds(0.6f);
  EXPECT_EQ(engine->Scenes().LoadCount(), loadsBefore) << "no level yet";
  // The stored level number moves on with PlayOnButton, not with NextButton, as long as the
  // campaign's card is still to be shown.
  EXPECT_EQ(Save().GetInt(SaveKey::LevelNumber, 1), last);
  EXPECT_NEAR(Scale("CampaignScreen/Card"), 1.f, 0.02f);
  EXPECT_EQ(Scale("WinScreen/NextButton"), 0.f);
  EXPECT_NE(TextOf("CampaignScreen/Card/Message").find(std::to_string(last)), std::string::npos);

  ASSERT_TRUE(Click("PlayOnButton"));
  Frames(1);
  EXPECT_EQ(engine->Scenes().LoadCount(), loadsBefore + 1);
  EXPECT_EQ(Save().GetInt(SaveKey::LevelNumber, 1), last + 1);

  // Past the campaign, Next goes straight on.
  WaitForRelease();
  // PlayOnButton already loaded this level, so it is started directly; Play would load again and
  // upset the count.
  ASSERT_TRUE(TapStart());
  Win(3);
  ASSERT_TRUE(Click("NextButton"));
  Frames(1);
  EXPECT_EQ(engine->Scenes().LoadCount(), loadsBefore + 2);
  EXPECT_EQ(Save().GetInt(SaveKey::LevelNumber, 1), last + 2);
}

// ---------------------------------------------------------------- a price out of reach

class PriceTag : public Played {};

TEST_F(PriceTag, TheBuyButtonDimsAPriceTheBalanceOrTheCrowdRulesOut) {
  const char* coin = "ShopScreen/BuyButton/Price/Coin";
  const char* value = "ShopScreen/BuyButton/Price/Value";
  LoadLevel(3, 10);
  Save().SetInt(SaveKey::CoinValue, 5);
  LoadLevel(3, 10);
  EXPECT_FLOAT_EQ(AlphaOf(value), UI::DimmedAlpha) << "too few coins";
  EXPECT_FLOAT_EQ(AlphaOf(coin), UI::DimmedAlpha);
  EXPECT_EQ(At("ShopScreen/BuyButton/Price").GetComponent<engine::ui::Image>()->Alpha(), 0.5f)
      << "the tag's own backdrop keeps its look";

  // 15 coins buy exactly one member: after the click below, 15 - 10 = 5 is short of the price
  // again.
  Save().SetInt(SaveKey::CoinValue, 15);
  LoadLevel(3, 10);
  EXPECT_FLOAT_EQ(AlphaOf(value), 1.f);
  EXPECT_FLOAT_EQ(AlphaOf("ShopScreen/BuyButton/Price/Coin/Star"), 1.f);
  Seconds(0.6f);
  ASSERT_TRUE(Click("BuyButton"));
  EXPECT_FLOAT_EQ(AlphaOf(value), UI::DimmedAlpha) << "5 coins left";
  Save().SetInt(SaveKey::CoinValue, 500);
  // No reload here: the tag has to pick up the new balance from this event.
  Raise(CustomEventType::OnCoinChange);
  EXPECT_FLOAT_EQ(AlphaOf(value), 1.f);
  // The 500 coins would still pay, so the dimming comes from the crowd's size alone.
  Level().SetCrowd(30);
  EXPECT_FLOAT_EQ(AlphaOf(value), UI::DimmedAlpha) << "a full crowd";
  ASSERT_TRUE(Click("BuyButton"));
  EXPECT_EQ(Raised(CustomEventType::OnGameplayStart), 1) << "and a press starts the level, as before";
}

// ---------------------------------------------------------------- the first level's hints

class FirstLevelHints : public Played {};

TEST_F(FirstLevelHints, TheFirstLevelShowsHoldUntilTheFirstPressAndOneCalloutAtTheFirstRed) {
  LoadLevel();
  Seconds(0.6f);
  EXPECT_NEAR(Scale("FirstLevelHints/Hand"), 1.f, 0.02f);
  EXPECT_EQ(TextOf("FirstLevelHints/Hand/Label"), "hold");
  EXPECT_EQ(Scale("FirstLevelHints/Callout"), 0.f);

  WaitForRelease();
  ASSERT_TRUE(TapStart());
  // The event carries lifts as well as presses; the flag in its payload decides, and only true
  // puts the hand away.
  Raise(CustomEventType::OnFingerOnScreen, {{"fingerOnScreen", false}});
  Seconds(0.3f);
  EXPECT_NEAR(Scale("FirstLevelHints/Hand"), 1.f, 0.02f) << "a lift is no press";
  Raise(CustomEventType::OnFingerOnScreen, {{"fingerOnScreen", true}});
  Seconds(0.3f);
  EXPECT_EQ(Scale("FirstLevelHints/Hand"), 0.f);

  // The colour event is invoked directly, so the test does not depend on the lights' own timing.
  UI::Traffic::TrafficLights::OnColorChanged.Invoke(Color::GREEN);
  Seconds(0.5f);
  EXPECT_EQ(Scale("FirstLevelHints/Callout"), 0.f) << "green teaches nothing";
  UI::Traffic::TrafficLights::OnColorChanged.Invoke(Color::RED);
  Seconds(0.5f);
  EXPECT_NEAR(Scale("FirstLevelHints/Callout"), 1.f, 0.02f);
  EXPECT_EQ(TextOf("FirstLevelHints/Callout/Label"), "Let go on red!");
  Seconds(2.5f);
  EXPECT_EQ(Scale("FirstLevelHints/Callout"), 0.f);
  // A second turn to red tells a callout shown once from one shown at each red.
  UI::Traffic::TrafficLights::OnColorChanged.Invoke(Color::GREEN);
  UI::Traffic::TrafficLights::OnColorChanged.Invoke(Color::RED);
  Seconds(0.5f);
  EXPECT_EQ(Scale("FirstLevelHints/Callout"), 0.f) << "said once";
}

TEST_F(FirstLevelHints, LaterLevelsGiveNoHints) {
  LoadLevel();
  Save().SetInt(SaveKey::LevelNumber, 2);
  LoadLevel();
  WaitForRelease();
  ASSERT_TRUE(TapStart());
  UI::Traffic::TrafficLights::OnColorChanged.Invoke(Color::RED);
  Seconds(0.6f);
  EXPECT_EQ(Scale("FirstLevelHints/Hand"), 0.f);
  EXPECT_EQ(Scale("FirstLevelHints/Callout"), 0.f);
}

// ---------------------------------------------------------------- looks for coins

class LooksShop : public Played {};

TEST_F(LooksShop, CoinsBuyAndWearLooksAndTheOpenPanelStartsNothing) {
  LoadLevel();
  // 150 pays for one look at 100, and the 50 left then fall short of the 150 for Violet.
  Save().SetInt(SaveKey::CoinValue, 150);
  LoadLevel();
  WaitForRelease();
  ASSERT_TRUE(Click("LooksButton"));
  Seconds(0.6f);
  EXPECT_NEAR(Scale("Looks/Panel"), 1.f, 0.02f);
  EXPECT_EQ(TextOf("Looks/Panel/Card/Colors/Look Blue/Price/Value"), "100");
  EXPECT_FLOAT_EQ(AlphaOf("Looks/Panel/Card/Colors/Look Blue/Price/Value"), 1.f);
  EXPECT_FLOAT_EQ(AlphaOf("Looks/Panel/Card/Hats/Look Crown/Price/Value"), UI::DimmedAlpha);
  EXPECT_EQ(TextOf("Looks/Panel/Card/Colors/Look Teal/State"), "WORN") << "the crowd's own colour is free";

  ASSERT_TRUE(Click("Look Blue"));
  EXPECT_EQ(Coins(), 50);
  EXPECT_EQ(Save().GetString(SaveKey::CrowdColor, ""), "Blue");
  EXPECT_EQ(Save().GetString(SaveKey::OwnedLooks, ""), "Blue");
  EXPECT_EQ(TextOf("Looks/Panel/Card/Colors/Look Blue/State"), "WORN");
  EXPECT_EQ(TextOf("Looks/Panel/Card/Colors/Look Teal/State"), "WEAR");
  EXPECT_EQ(TextOf("FirstScreen/CoinHolder/Value"), "50") << "every coin text follows";
  EXPECT_FLOAT_EQ(AlphaOf("ShopScreen/BuyButton/Price/Value"), 1.f) << "50 still buys a member";

  ASSERT_TRUE(Click("Look Violet"));  // 150: out of reach
  EXPECT_EQ(Coins(), 50);
  EXPECT_EQ(Save().GetString(SaveKey::CrowdColor, ""), "Blue");
  ASSERT_TRUE(Click("Look Teal"));  // owned: worn again for nothing
  EXPECT_EQ(Coins(), 50);
  EXPECT_EQ(Save().GetString(SaveKey::CrowdColor, ""), "Teal");

  auto& input = *engine::Input::System();
  input.PressKey(engine::Key::Space);
  Frames(3);
  input.ReleaseKey(engine::Key::Space);
  Frames(1);
  EXPECT_EQ(Raised(CustomEventType::OnGameplayStart), 0) << "not under the open panel";
  ASSERT_TRUE(Click("DoneButton"));
  EXPECT_EQ(Scale("Looks/Panel"), 0.f);
  EXPECT_TRUE(TapStart());
  Seconds(0.6f);
  EXPECT_EQ(Scale("Looks/LooksButton"), 0.f) << "away with the shop once play runs";
}

TEST_F(LooksShop, EscClosesTheOpenPanelAndOnlyThenOpensTheSettings) {
  LoadLevel();
  WaitForRelease();
  ASSERT_TRUE(Click("LooksButton"));
  Seconds(0.6f);
  const int settings = Raised(CustomEventType::OnSettings);
  auto& input = *engine::Input::System();
  // One full key stroke, then 0.6 s for the panel it opens or closes to finish moving.
  auto esc = [&] {
    input.PressKey(engine::Key::Escape);
    Frames(1);
    input.ReleaseKey(engine::Key::Escape);
    Seconds(0.6f);
  };
  esc();
  EXPECT_EQ(Scale("Looks/Panel"), 0.f);
  EXPECT_EQ(Raised(CustomEventType::OnSettings), settings) << "no settings panel over the looks";
  // Pausing would change the scale, so 1 shows that the first Esc did no more than close the
  // looks.
  EXPECT_EQ(engine::Time::TimeScale(), 1.f);
  esc();
  EXPECT_EQ(Raised(CustomEventType::OnSettings), settings + 1) << "with the panel closed, Esc pauses";
  // Closes the settings again; TapStart below reports false if the start is still blocked.
  esc();
  EXPECT_TRUE(TapStart()) << "the start screen takes presses again";
}

}  // namespace
