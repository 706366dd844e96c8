/*
 * Checks what the gameplay screen shows while a level runs: the light, the countdown, the coins
 * and the crowd counter. Each test starts with a crowd of four, already in play and with the
 * screen grown in. It then raises game events or changes the crowd, and reads the scale and text
 * of objects by their path, where scale 0 means gone and 1 fully shown.
 */
#include "tests/game/ui/ScreensFixture.h"

using namespace screens_test;

namespace {

class GameplayScreen : public ScreensTest {
 protected:
  void SetUp() override {
    LoadLevel(4);
    WaitForRelease();
    ASSERT_TRUE(TapStart());
    Seconds(0.6f);  // the gameplay screen has grown in
  }
};

TEST_F(GameplayScreen, AFightTakesTheLightAndCountdownAwayForTheRestOfTheLevel) {
  // Both holders must be up first, or the zeros after the fight would prove nothing.
  ASSERT_FLOAT_EQ(Scale("GameplayScreen/TrafficLightHolder"), 1.f);
  ASSERT_FLOAT_EQ(Scale("GameplayScreen/TimerHolder"), 1.f);
  Raise(CustomEventType::Fight);
  Frames(1);
  // Exactly 0 after a single frame: these two vanish at once, unlike the crowd counter, which
  // shrinks over time on a win.
  EXPECT_EQ(Scale("GameplayScreen/TrafficLightHolder"), 0.f);
  EXPECT_EQ(Scale("GameplayScreen/TimerHolder"), 0.f);
  EXPECT_FLOAT_EQ(Scale("GameplayScreen/CoinHolder"), 1.f);
  EXPECT_FLOAT_EQ(Scale("GameplayScreen/CrowdCounter"), 1.f);

  // The countdown still reports and the crowd still changes: nothing brings them back.
  Raise(CustomEventType::TimerChange, {{"timerText", std::string("0:12")}});
  Level().SetCrowd(2);
  Seconds(1.f);
  EXPECT_EQ(Scale("GameplayScreen/TrafficLightHolder"), 0.f);
  EXPECT_EQ(Scale("GameplayScreen/TimerHolder"), 0.f);
  EXPECT_EQ(TextOf("GameplayScreen/TimerHolder/Value"), "0:12");
}

TEST_F(GameplayScreen, TheCountdownShowsTheTextAsItComes) {
  for (const char* shown : {"0:45", "0:09", "10:00"}) {
    Raise(CustomEventType::TimerChange, {{"timerText", std::string(shown)}});
    EXPECT_EQ(TextOf("GameplayScreen/TimerHolder/Value"), shown);
  }
}

TEST_F(GameplayScreen, TheCrowdCounterFollowsEveryChangeAndShrinksAwayOnAWin) {
  EXPECT_EQ(TextOf("GameplayScreen/CrowdCounter/Value"), "4");
  for (int crowd : {7, 6, 1}) {
    Level().SetCrowd(crowd);
    EXPECT_EQ(TextOf("GameplayScreen/CrowdCounter/Value"), std::to_string(crowd));
  }
  Raise(CustomEventType::OnWin, {{"playerValue", int32_t{1}}});
  Frames(15);  // a quarter of a second: on its way down, not snapped
  float midway = Scale("GameplayScreen/CrowdCounter");
  EXPECT_GT(midway, 0.05f);
  EXPECT_LT(midway, 0.95f);
  // With the 15 frames above this makes 0.55 s since the win, enough for the shrink to end at
  // exactly 0.
  Seconds(0.3f);
  EXPECT_EQ(Scale("GameplayScreen/CrowdCounter"), 0.f);
}

TEST_F(GameplayScreen, TheCrowdCounterStaysOverTheLoseScreen) {
  Raise(CustomEventType::OnLose);
  Seconds(1.f);
  EXPECT_FLOAT_EQ(Scale("GameplayScreen/CrowdCounter"), 1.f);
  EXPECT_EQ(Scale("GameplayScreen/CoinHolder"), 0.f);
}

}  // namespace
