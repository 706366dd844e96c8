// The windowed loop on a clock of the test's own: real time becomes fixed game
// ticks whatever the drawing costs, input reaches the tick of its moment, and a
// level plays out the same at any frame rate.
#include "game/app/FrameLoop.h"

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/DataFolder.h"
#include "game/app/Autoplay.h"
#include "game/app/Program.h"
#include "game/core/EventManager.h"
#include "game/core/LevelController.h"
#include "game/services/ServicesSetup.h"
#include "tests/support/CaseNames.h"
#include "tests/support/TempDir.h"

namespace {

// A loop whose drawn frames each take `frameSeconds` of the fake clock.
struct FakeWindow {
  explicit FakeWindow(double frameSeconds)
      : loop({.now = [this] { return now; },
              .poll =
                  [this](std::vector<SDL_Event>& events) {
                    events.insert(events.end(), arriving.begin(), arriving.end());
                    arriving.clear();
                  },
              .deliver =
                  [this](const SDL_Event& e) {
                    delivered.push_back({ticks, e.common.timestamp});
                  },
              .tick =
                  [this] {
                    ++ticks;
                    order += 't';
                    return ticks == endAtTick    ? FrameLoop::Next::End
                           : ticks == drawAtTick ? FrameLoop::Next::Draw
                                                 : FrameLoop::Next::Tick;
                  },
              .draw =
                  [this] {
                    ++draws;
                    order += 'd';
                    ticksPerDraw.push_back(loop.TicksLastFrame());
                    return ticks != lastTick;
                  },
              .drawnInTime = [this] { return drawnInTime; },
              .present = [this] { order += 'p'; },
              .wait =
                  [this, frameSeconds] {
                    order += ' ';
                    now += frameSeconds;
                  }}) {}

  // An event SDL stamped `ms` milliseconds into the clock, polled at the next frame.
  void Arrive(uint32_t ms) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.common.timestamp = ms;
    arriving.push_back(e);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) ASSERT_TRUE(loop.RunFrame());
  }

  double now = 10.0;  // seconds
  std::vector<SDL_Event> arriving;
  struct Delivery {
    int beforeTick;  // ticks run when it was handed over; it belongs to the next
    uint32_t stamp;
  };
  std::vector<Delivery> delivered;
  int ticks = 0;
  int draws = 0;
  int endAtTick = -1;
  int drawAtTick = -1;
  int lastTick = -1;         // drawn, shown, and the run is over
  bool drawnInTime = false;  // every frame is drawn before the next may begin
  std::string order;         // t: a tick, d: a drawing sent, p: a present, ' ': the wait
  std::vector<int> ticksPerDraw;
  FrameLoop loop;
};

struct RateCase {
  const char* name;
  double fps;
};

class FrameLoopRates : public ::testing::TestWithParam<RateCase> {};

TEST_P(FrameLoopRates, ASecondOfRealTimeIsSixtyTicksWhateverTheDrawingCosts) {
  FakeWindow window(1.0 / GetParam().fps);
  window.Frames(1);  // the first frame shows the first tick
  ASSERT_EQ(window.ticks, 1);
  const int frames = static_cast<int>(std::lround(GetParam().fps));
  window.Frames(frames);
  EXPECT_EQ(window.ticks - 1, 60) << frames << " drawn frames of 1/" << GetParam().fps << " s";
  EXPECT_EQ(window.draws, frames + 1);
  for (int ticks : window.ticksPerDraw) EXPECT_LE(ticks, FrameLoop::MaxTicksPerFrame);
}

using testing_support::PrintTo;

INSTANTIATE_TEST_SUITE_P(DrawnFramesPerSecond, FrameLoopRates,
                         ::testing::Values(RateCase{"Fps20", 20}, RateCase{"Fps30", 30}, RateCase{"Fps45", 45},
                                           RateCase{"Fps60", 60}, RateCase{"Fps144", 144}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FrameLoop, ThirtyFramesASecondRunTwoTicksEachAndSixtyOneEach) {
  FakeWindow slow(1.0 / 30);
  slow.Frames(11);
  EXPECT_EQ(std::vector<int>(slow.ticksPerDraw.begin() + 1, slow.ticksPerDraw.end()), std::vector<int>(10, 2));
  FakeWindow steady(1.0 / 60);
  steady.Frames(11);
  EXPECT_EQ(steady.ticksPerDraw, std::vector<int>(11, 1));
  EXPECT_NEAR(steady.loop.LastFrameSeconds(), 1.0 / 60, 1e-9);
}

TEST(FrameLoop, AStallRunsFourTicksAndIsNotCaughtUpAfterwards) {
  FakeWindow window(1.0 / 60);
  window.Frames(2);
  window.now += 2.0;  // the window was dragged for two seconds
  window.Frames(1);
  EXPECT_EQ(window.ticksPerDraw.back(), FrameLoop::MaxTicksPerFrame);
  window.Frames(5);
  EXPECT_EQ(std::vector<int>(window.ticksPerDraw.end() - 5, window.ticksPerDraw.end()), std::vector<int>(5, 1));
}

TEST(FrameLoop, InputReachesTheTickOfItsMoment) {
  FakeWindow window(1.0 / 15);  // four ticks a drawn frame
  window.Frames(1);             // tick 1 stands for the clock's 10.000 s
  // A press and its release inside one drawn frame, then one more press late in it.
  window.Arrive(10005);
  window.Arrive(10030);
  window.Arrive(10066);
  window.Frames(1);  // ticks 2 to 5 stand for 10.017, 10.033, 10.050 and 10.067 s
  ASSERT_EQ(window.delivered.size(), 3u);
  EXPECT_EQ(window.delivered[0].beforeTick, 1) << "the press went to tick 2";
  EXPECT_EQ(window.delivered[1].beforeTick, 2) << "the release to tick 3: both were seen";
  EXPECT_EQ(window.delivered[2].beforeTick, 4) << "the late press to tick 5";
}

TEST(FrameLoop, InputOfAFrameWithoutATickWaitsForTheNextTick) {
  FakeWindow window(1.0 / 240);
  window.Frames(1);
  window.Arrive(10001);
  window.Frames(1);  // 4 ms of real time: no tick yet
  EXPECT_EQ(window.ticks, 1);
  EXPECT_TRUE(window.delivered.empty());
  window.Frames(3);
  ASSERT_EQ(window.delivered.size(), 1u);
  EXPECT_EQ(window.delivered[0].beforeTick, 1);
}

TEST(FrameLoop, InputLaterThanTheLastTicksMomentGoesToThatTick) {
  FakeWindow window(1.0 / 60);
  window.Frames(1);
  window.Arrive(10020);  // after tick 2's moment (10.0167 s), polled by the frame of tick 2
  window.now += 0.004;   // the frame started a little late
  window.Frames(1);
  ASSERT_EQ(window.delivered.size(), 1u);
  EXPECT_EQ(window.delivered[0].beforeTick, 1);
}

TEST(FrameLoop, ATickCanAskForItsDrawingOrEndTheRun) {
  FakeWindow window(1.0 / 15);
  window.drawAtTick = 3;  // a screenshot of tick 3
  window.Frames(2);
  EXPECT_EQ(window.ticksPerDraw, (std::vector<int>{1, 2}));
  window.endAtTick = 5;
  EXPECT_FALSE(window.loop.RunFrame());
  EXPECT_EQ(window.draws, 2) << "nothing is drawn after the run ended";
}

TEST(FrameLoop, ALateFrameIsShownAfterTheNextFramesTicksAndBeforeItsDrawing) {
  struct Case {
    const char* name;
    int endAtTick;
    int lastTick;
    bool drawnInTime;
    const char* order;  // four frames at 30 fps, then the frame in flight shown, twice
  };
  for (const Case& c : {Case{"the run goes on", -1, -1, false, "td ttpd ttpd ttpd p"},
                        Case{"a tick ends it: the frame in flight is shown", 6, -1, false, "td ttpd ttpd tp"},
                        Case{"the last tick is drawn and shown", -1, 5, false, "td ttpd ttpdp"},
                        Case{"frames drawn in time are shown before the wait", -1, -1, true, "tdp ttdp ttdp ttdp "},
                        Case{"the last of them too", -1, 5, true, "tdp ttdp ttdp"}}) {
    FakeWindow window(1.0 / 30);
    window.endAtTick = c.endAtTick;
    window.lastTick = c.lastTick;
    window.drawnInTime = c.drawnInTime;
    for (int i = 0; i < 4 && window.loop.RunFrame(); ++i) {}
    window.loop.ShowSent();
    window.loop.ShowSent();
    EXPECT_EQ(window.order, c.order) << c.name;
  }
}

// The game in the windowed loop with the bot at the controls and no drawing: the
// same seed gives the same level at any frame rate, and the same as a headless run.
class FrameLoopIntegration : public ::testing::Test {
 protected:
  struct Outcome {
    std::string result;
    int survivors = -1;
    int64_t resultTick = -1;
    bool operator==(const Outcome&) const = default;
  };
  friend std::ostream& operator<<(std::ostream& out, const Outcome& o) {
    return out << o.result << " with " << o.survivors << " survivors at tick " << o.resultTick;
  }

  // fps 0: headless, one frame per tick.
  Outcome Play(double fps, uint64_t seed) {
    testing_support::TempDir data;
    Outcome outcome;
    engine::Engine engine;
    auto& input = engine.Add<engine::InputSystem>();
    engine.Rng().Seed(seed);
    engine.Resources().SetRoots({STAMPEDE_SOURCE_CONTENT_DIR, STAMPEDE_BUILD_CONTENT_DIR});
    auto folder = engine::DataFolder::Open(data.Path());
    EXPECT_TRUE(folder);
    if (!folder) return outcome;
    engine.SetDataPath(folder->Path());
    ServicesSettings services;
    services.silent = true;
    StartServices(engine, *folder, services);
    SetUpGame(engine);
    LevelController::ForcedLevel = 1;
    Autoplay bot(input, Autoplay::Mode::Win, seed, Autoplay::EyesOn(engine));
    EventManager::SetObserver([&](CustomEventType type, const EventPayload* payload) {
      bot.Notice(type, payload);
      if (outcome.resultTick < 0 && (type == CustomEventType::OnWin || type == CustomEventType::OnLose)) {
        outcome.result = type == CustomEventType::OnWin ? "win" : "lose";
        outcome.survivors = type == CustomEventType::OnWin ? payload->GetInt("playerValue") : 0;
        outcome.resultTick = engine.Clock().frameCount;
      }
    });
    engine.Scenes().LoadBuildSettings();
    engine.Scenes().LoadSceneNow(0);
    constexpr int64_t TickLimit = 60 * 60 * 3;
    auto afterTick = [&] {
      bot.EndFrame(static_cast<float>(FrameLoop::TickSeconds));
      return outcome.resultTick >= 0 || engine.Clock().frameCount >= TickLimit ? FrameLoop::Next::End
                                                                               : FrameLoop::Next::Tick;
    };
    if (fps == 0) {
      do engine.RunFrame(static_cast<float>(FrameLoop::TickSeconds));
      while (afterTick() == FrameLoop::Next::Tick);
    } else {
      double now = 0;
      FrameLoop loop({.now = [&] { return now; },
                      .poll = [](std::vector<SDL_Event>&) {},
                      .deliver = [](const SDL_Event&) {},
                      .tick =
                          [&] {
                            engine.Tick(static_cast<float>(FrameLoop::TickSeconds));
                            return afterTick();
                          },
                      .draw =
                          [&] {
                            engine.Draw();
                            return true;
                          },
                      .drawnInTime = [] { return false; },
                      .present = [] {},
                      .wait = [&] { now += 1.0 / fps; }});
      while (loop.RunFrame()) {}
    }
    EventManager::SetObserver(nullptr);
    LevelController::ForcedLevel.reset();
    StopServices(std::chrono::milliseconds(0));
    return outcome;
  }
};

TEST_F(FrameLoopIntegration, ALevelEndsTheSameAtThirtySixtyAndAHundredFortyFourFramesASecond) {
  const Outcome headless = Play(0, 1);
  ASSERT_EQ(headless.result, "win") << headless;
  for (double fps : {30.0, 60.0, 144.0}) EXPECT_EQ(Play(fps, 1), headless) << fps << " drawn frames a second";
}

}  // namespace
