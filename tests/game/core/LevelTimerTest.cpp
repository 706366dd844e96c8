/*
 * Tests the countdown alone, through what it publishes: a probe on the same object collects each
 * timer text and counts the losses. Initialize sets the time, StartTimer lets it run, and frames
 * of 1/60 s move it on, so expected values follow from the number of frames stepped.
 */
#include "game/core/LevelTimer.h"

#include "engine/core/Time.h"
#include "game/core/EventManager.h"
#include "tests/support/EngineFixture.h"

using namespace testing_support;

namespace {

struct TimerProbe : engine::Component {
  ENGINE_COMPONENT(TimerProbe)
  std::vector<std::string> texts;
  int losses = 0;
  void OnEnable() override {
    EventManager::AddListener(CustomEventType::TimerChange, this, &TimerProbe::OnTimer);
    EventManager::AddListener(CustomEventType::OnLose, this, &TimerProbe::OnLose);
  }
  void OnTimer(const EventPayload* p) { texts.push_back(p->GetString("timerText")); }
  void OnLose(const EventPayload*) { ++losses; }
};

class LevelTimerTest : public EngineTest {
 protected:
  LevelTimerTest() {
    auto* go = engine->CreateGameObject("Level");
    // The probe goes on before the timer, so it is listening by the time the countdown can publish
    // anything.
    go->AddComponent<EventManager>();
    probe = go->AddComponent<TimerProbe>();
    timer = go->AddComponent<LevelTimer>();
  }
  TimerProbe* probe;
  LevelTimer* timer;
};

TEST(LevelTimerFormat, WholeMinutesAndSecondsWithTwoDigits) {
  struct Row {
    float seconds;
    const char* text;
  };
  // Fractions are cut off, not rounded: 59.99 gives 00:59 and not 01:00. A time just below zero,
  // as the last frame may leave, shows as 00:00.
  for (Row row : {Row{75.4f, "01:15"}, Row{59.99f, "00:59"}, Row{0.5f, "00:00"}, Row{600.f, "10:00"},
                  Row{89.983f, "01:29"}, Row{-0.01f, "00:00"}})
    EXPECT_EQ(LevelTimer::Format(row.seconds), row.text) << row.seconds;
}

TEST_F(LevelTimerTest, NinetySecondsShowUnderNinetyOnTheFirstRunningFrame) {
  timer->Initialize(90);
  Frames(2);
  EXPECT_TRUE(probe->texts.empty()) << "a stopped countdown publishes nothing";
  timer->StartTimer();
  Frames(1);
  ASSERT_EQ(probe->texts.size(), 1u);
  // One frame takes 1/60 s off 90, and 89.983 is cut to 89 seconds, 1 minute 29.
  EXPECT_EQ(probe->texts[0], "01:29");
}

TEST_F(LevelTimerTest, FrozenTimeRepublishesTheSameText) {
  timer->Initialize(30);
  timer->StartTimer();
  Frames(1);
  engine::Time::SetTimeScale(0);
  float before = timer->Remaining();
  Frames(5);
  EXPECT_FLOAT_EQ(timer->Remaining(), before);
  // One running frame and five frozen ones: publishing goes on while the time stands still.
  ASSERT_EQ(probe->texts.size(), 6u);
  for (const auto& t : probe->texts) EXPECT_EQ(t, "00:29");
}

TEST_F(LevelTimerTest, TheLossByTimeIsRaisedOnce) {
  timer->Initialize(1);
  timer->StartTimer();
  // Leaves about 1/60 s on the clock.
  Frames(59);
  EXPECT_EQ(probe->losses, 0);
  Frames(1);  // 60 frames of 1/60 s reach zero (within rounding) or the next frame does
  Frames(1);
  EXPECT_EQ(probe->losses, 1);
  EXPECT_LE(timer->Remaining(), 0.f);
  Frames(10);  // still running, still at or below zero
  EXPECT_EQ(probe->losses, 1);
  EXPECT_EQ(probe->texts.back(), "00:00");
}

TEST_F(LevelTimerTest, AStoppedCountdownKeepsItsTimeAndNeverLoses) {
  timer->Initialize(2);
  timer->StartTimer();
  Frames(30);
  timer->StopTimer();  // a fight
  float left = timer->Remaining();
  // Five seconds against the 1.5 that were left.
  Frames(300);
  EXPECT_FLOAT_EQ(timer->Remaining(), left);
  EXPECT_EQ(probe->losses, 0);
}

}  // namespace
