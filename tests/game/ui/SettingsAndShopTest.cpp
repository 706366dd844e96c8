/*
 * Tests the settings panel and the shop by pressing their buttons and reading what follows: stored
 * values, events, time scale, sounds and what is drawn. Much depends on the moment, because one
 * second after a load the panel is released with an OnSettings event. SettingsPanel waits past
 * that point, SettingsPanelEarly acts around it, and the shop tests press their button before it.
 * Event counts therefore include the release where it has happened. The shop tests load twice, so
 * that the coins are in the save before the screens come up.
 */
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/Haptics.h"
#include "game/core/Core.h"
#include "game/services/AudioManager.h"
#include "tests/game/ui/ScreensFixture.h"
#include "tests/support/CaseNames.h"

using namespace screens_test;

namespace {

class SettingsPanel : public ScreensTest {
 protected:
  void SetUp() override {
    LoadLevel();
    WaitForRelease();
  }
  void Open() {
    ASSERT_TRUE(Click("SettingsButton"));
    Seconds(0.6f);  // grown in
  }
  // Searches from the newest event back, so other events raised since do not matter. With no such
  // event it records a failure and returns false, which alone would look like a paused game.
  bool LastCanMove() {
    for (auto it = events.rbegin(); it != events.rend(); ++it)
      if (it->type == CustomEventType::OnSettings) return it->payload.GetBool("canMove");
    ADD_FAILURE() << "no OnSettings raised";
    return false;
  }
  // A frame runs after the press and another after the release, so a second call counts as a new
  // press and not as a key still held.
  void PressKey(engine::Key key) {
    auto* input = engine->Get<engine::InputSystem>();
    input->PressKey(key);
    Frames(1);
    input->ReleaseKey(key);
    Frames(1);
  }
};

TEST_F(SettingsPanel, WithNothingStoredBothSwitchesAreOn) {
  EXPECT_TRUE(Drawn("SettingsScreen/Panel/Card/SoundButton/On"));
  EXPECT_FALSE(Drawn("SettingsScreen/Panel/Card/SoundButton/Off"));
  EXPECT_TRUE(Drawn("SettingsScreen/Panel/Card/VibrationButton/On"));
  EXPECT_FALSE(Drawn("SettingsScreen/Panel/Card/VibrationButton/Off"));
  // The stored setting and the live services are checked apart: a switch may be drawn as on while
  // the service behind it is off.
  EXPECT_TRUE(AudioManager::Instance()->isActiv);
  EXPECT_TRUE(engine::Haptics::Shared().HapticsEnabled());
}

TEST_F(SettingsPanel, TheSwitchesSleepWhileThePanelIsClosed) {
  EXPECT_FALSE(Click("SoundButton"));
  EXPECT_FALSE(Click("VibrationButton"));
  EXPECT_TRUE(Save().GetBool(SaveKey::SoundState, true));
}

TEST_F(SettingsPanel, SwitchingSoundOffStoresItAndSilencesWithoutAClickAndOnAgainClicks) {
  Open();
  // The count can be compared exactly because the test clips last 3 seconds, longer than the steps
  // between here and the last check.
  const int clicksBefore = SoundsPlaying("button");  // the one that opened the panel
  ASSERT_TRUE(Click("SoundButton"));
  // The default passed in is the opposite of what is expected, so a value that was never stored
  // fails the check. The same goes for the check after switching on again.
  EXPECT_FALSE(Save().GetBool(SaveKey::SoundState, true));
  EXPECT_FALSE(AudioManager::Instance()->isActiv);
  EXPECT_EQ(SoundsPlaying("button"), clicksBefore) << "no click once the sound is off";
  EXPECT_FALSE(Drawn("SettingsScreen/Panel/Card/SoundButton/On"));
  EXPECT_TRUE(Drawn("SettingsScreen/Panel/Card/SoundButton/Off"));

  ASSERT_TRUE(Click("SoundButton"));
  EXPECT_TRUE(Save().GetBool(SaveKey::SoundState, false));
  EXPECT_TRUE(AudioManager::Instance()->isActiv);
  EXPECT_EQ(SoundsPlaying("button"), clicksBefore + 1) << "the click is heard as the sound comes on";
  EXPECT_TRUE(Drawn("SettingsScreen/Panel/Card/SoundButton/On"));
}

TEST_F(SettingsPanel, SwitchingVibrationStoresItAndDrivesTheHapticsSwitch) {
  Open();
  ASSERT_TRUE(Click("VibrationButton"));
  EXPECT_FALSE(Save().GetBool(SaveKey::VibrationState, true));
  EXPECT_FALSE(engine::Haptics::Shared().HapticsEnabled());
  EXPECT_TRUE(Drawn("SettingsScreen/Panel/Card/VibrationButton/Off"));
  ASSERT_TRUE(Click("VibrationButton"));
  EXPECT_TRUE(Save().GetBool(SaveKey::VibrationState, false));
  EXPECT_TRUE(engine::Haptics::Shared().HapticsEnabled());
}

TEST_F(SettingsPanel, StoredSwitchesAreShownOnTheNextLoad) {
  Save().SetBool(SaveKey::SoundState, false);
  Save().SetBool(SaveKey::VibrationState, false);
  // The save outlives the reload, so the new screens have to take both switches from it.
  LoadLevel();
  Frames(1);
  EXPECT_TRUE(Drawn("SettingsScreen/Panel/Card/SoundButton/Off"));
  EXPECT_FALSE(Drawn("SettingsScreen/Panel/Card/SoundButton/On"));
  EXPECT_TRUE(Drawn("SettingsScreen/Panel/Card/VibrationButton/Off"));
}

TEST_F(SettingsPanel, OpeningDuringPlayPausesTheGameAndClosingResumesIt) {
  ASSERT_TRUE(TapStart());
  Seconds(0.6f);
  Open();
  EXPECT_FALSE(LastCanMove());
  EXPECT_EQ(engine::Time::TimeScale(), 0.f);
  EXPECT_TRUE(Core::Instance()->IsGameOnPause);
  EXPECT_EQ(Scale("SettingsScreen/SettingsButton"), 0.f) << "away while the panel is open";
  EXPECT_NEAR(Scale("SettingsScreen/Panel"), 1.f, 0.02f);

  ASSERT_TRUE(Click("CloseButton"));
  // The event and the time scale are checked before any frame runs, so closing has to resume the
  // game within the click itself.
  EXPECT_TRUE(LastCanMove());
  EXPECT_EQ(engine::Time::TimeScale(), 1.f);
  EXPECT_FALSE(Core::Instance()->IsGameOnPause);
  Frames(1);
  // The panel is gone after one frame, while the settings button needs its half second to grow
  // back.
  EXPECT_EQ(Scale("SettingsScreen/Panel"), 0.f);
  Seconds(0.6f);
  EXPECT_NEAR(Scale("SettingsScreen/SettingsButton"), 1.f, 0.01f);
}

TEST_F(SettingsPanel, EscOpensAndClosesThePanel) {
  // The level has not been started here, so the key has to work on the start screen as well.
  PressKey(engine::Key::Escape);
  EXPECT_FALSE(LastCanMove());
  EXPECT_EQ(engine::Time::TimeScale(), 0.f);
  PressKey(engine::Key::Escape);
  EXPECT_TRUE(LastCanMove());
  EXPECT_EQ(engine::Time::TimeScale(), 1.f);
}

TEST_F(SettingsPanel, LosingFocusDuringPlayOpensThePanelButNotBeforePlayOrTwice) {
  engine->SendApplicationPause(true);
  engine->SendApplicationPause(false);
  // The release a second after the load raised the one event counted here; losing focus on the
  // start screen added none.
  EXPECT_EQ(Raised(CustomEventType::OnSettings), 1) << "only the release; the start screen is not play";
  ASSERT_TRUE(TapStart());
  engine->SendApplicationPause(true);
  EXPECT_FALSE(LastCanMove());
  EXPECT_EQ(engine::Time::TimeScale(), 0.f);
  engine->SendApplicationPause(false);
  engine->SendApplicationPause(true);
  // One event from the release and one from the first loss of focus during play; the second loss
  // finds the panel open and adds nothing.
  EXPECT_EQ(Raised(CustomEventType::OnSettings), 2) << "an open panel stays as it is";
  EXPECT_EQ(engine::Time::TimeScale(), 0.f) << "coming back, the game waits for the player";
}

// Starts right at the load, with the release still to come.
class SettingsPanelEarly : public ScreensTest {
 protected:
  void SetUp() override { LoadLevel(); }
};

TEST_F(SettingsPanelEarly, APanelOpenedInTheFirstSecondStillClosesAtTheOneSecondMark) {
  // 20 frames are a third of a second. The 42 frames of the later 0.7 s bring the total to 62,
  // just past the release at 60.
  Frames(20);
  ASSERT_TRUE(Click("SettingsButton"));
  ASSERT_EQ(Raised(CustomEventType::OnSettings), 1);
  // Game time stands still from here, yet the release still comes, so its second is counted in
  // real time.
  EXPECT_EQ(engine::Time::TimeScale(), 0.f);
  Seconds(0.7f);
  ASSERT_EQ(Raised(CustomEventType::OnSettings), 2);
  EXPECT_TRUE(events.back().payload.GetBool("canMove"));
  EXPECT_EQ(engine::Time::TimeScale(), 1.f);
}

TEST_F(SettingsPanelEarly, AReleaseWhileThePanelStillGrowsLeavesItClosed) {
  // The release comes at frame 60, 10 frames after the click, while the panel needs about 30 to
  // grow. Waiting on to frame 110 gives a leftover animation time to show itself.
  Frames(50);
  ASSERT_TRUE(Click("SettingsButton"));  // a fifth of a second before the release
  Seconds(1.f);
  EXPECT_EQ(Raised(CustomEventType::OnSettings), 2);
  EXPECT_EQ(Scale("SettingsScreen/Panel"), 0.f) << "the growing panel does not come back";
  EXPECT_NEAR(Scale("SettingsScreen/SettingsButton"), 1.f, 0.01f);
  // The level still starts after the interrupted opening, and only once.
  EXPECT_TRUE(TapStart());
  EXPECT_EQ(Raised(CustomEventType::OnGameplayStart), 1);
}

// ---------------------------------------------------------------- the shop

class Shop : public ScreensTest {
 protected:
  // The price is authored on the shop; these tests author 10.
  void Load(int coins, int crowd) {
    // The first load is there to bring up the save manager, which has to exist before coins can be
    // stored. The second lets the screens start with those coins. Only 0.6 s follow, so the tests
    // begin before the release.
    LoadLevel(crowd, 10);
    Save().SetInt(SaveKey::CoinValue, coins);
    LoadLevel(crowd, 10);
    Seconds(0.6f);  // the buy button has grown in
  }
};

TEST_F(Shop, TwentyFiveCoinsAtTenBuyTwoMembersAndTheThirdPressStartsTheLevel) {
  // At a price of 10 the coins go 25, 15, 5 and the crowd 3, 4, 5. The third press finds 5 coins,
  // too few to buy, so it starts the level and takes nothing.
  Load(25, 3);
  EXPECT_EQ(TextOf("ShopScreen/BuyButton/Price/Value"), "10");
  ASSERT_TRUE(Click("BuyButton"));
  EXPECT_EQ(SoundsPlaying("buy"), 1);
  ASSERT_TRUE(Click("BuyButton"));
  EXPECT_EQ(Coins(), 5);
  EXPECT_EQ(Crowd(), 5);
  EXPECT_EQ(Raised(CustomEventType::OnBuy), 2);
  // No frame runs between the clicks and these checks, so the texts must change within the
  // purchase and not on a later update.
  EXPECT_EQ(TextOf("FirstScreen/CoinHolder/Value"), "5") << "the coin texts follow at once";
  EXPECT_EQ(TextOf("GameplayScreen/CoinHolder/Value"), "5");
  EXPECT_EQ(TextOf("GameplayScreen/CrowdCounter/Value"), "5");
  EXPECT_EQ(Raised(CustomEventType::OnGameplayStart), 0);

  ASSERT_TRUE(Click("BuyButton"));
  EXPECT_EQ(Coins(), 5);
  EXPECT_EQ(Crowd(), 5);
  EXPECT_EQ(Raised(CustomEventType::OnGameplayStart), 1);
  // Both chimes from the purchases are still counted, as their clips last 3 seconds; a third would
  // make it 3.
  EXPECT_EQ(SoundsPlaying("buy"), 2) << "no chime for a press that starts the level";
}

struct CrowdCase {
  int crowd;
  bool buys;
};

class ShopLimit : public Shop, public ::testing::WithParamInterface<CrowdCase> {};

TEST_P(ShopLimit, SellsOnlyBelowThirtyMembers) {
  // 100 coins pay for ten members, so only the size of the crowd can stop the sale. At 29 the
  // press leaves 90 coins and 30 members; at 30 it changes neither and starts the level.
  Load(100, GetParam().crowd);
  ASSERT_TRUE(Click("BuyButton"));
  const bool bought = GetParam().buys;
  EXPECT_EQ(Coins(), bought ? 90 : 100);
  EXPECT_EQ(Crowd(), GetParam().crowd + (bought ? 1 : 0));
  EXPECT_EQ(Raised(CustomEventType::OnGameplayStart), bought ? 0 : 1);
}

// Lets googletest describe the case in words when it fails, in place of raw bytes.
void PrintTo(const CrowdCase& c, std::ostream* os) { *os << "a crowd of " << c.crowd; }

INSTANTIATE_TEST_SUITE_P(Crowds, ShopLimit, ::testing::Values(CrowdCase{29, true}, CrowdCase{30, false}),
                         [](const ::testing::TestParamInfo<CrowdCase>& info) {
                           // Gives names such as CrowdOf29, which differ as long as no two cases
                           // share a crowd.
                           return "CrowdOf" + std::to_string(info.param.crowd);
                         });

TEST_F(Shop, AStartFromTheBuyButtonLeavesTheTapControlAndHidesItAll) {
  // With no coins the first press cannot buy, so it goes straight to starting the level.
  Load(0, 3);
  ASSERT_TRUE(Click("BuyButton"));  // within the first second: no permission needed
  EXPECT_EQ(Raised(CustomEventType::OnGameplayStart), 1);
  // Still 0, which shows that the start came before the release and did not wait for it.
  EXPECT_EQ(Raised(CustomEventType::OnSettings), 0);
  EXPECT_TRUE(At("FirstScreen/TapToPlay/StartButton").ActiveSelf());
  Seconds(1.f);
  EXPECT_EQ(Scale("FirstScreen/TapToPlay"), 0.f);
  EXPECT_EQ(Scale("ShopScreen/BuyButton"), 0.f);
  // The control is left, but hidden with its screen it takes no tap.
  EXPECT_FALSE(TapStart());
  // The count confirms that the refused tap raised no second start.
  EXPECT_EQ(Raised(CustomEventType::OnGameplayStart), 1);
}

}  // namespace
