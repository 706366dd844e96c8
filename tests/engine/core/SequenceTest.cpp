#include <algorithm>
#include <array>

#include "tests/support/EngineFixture.h"

using namespace testing_support;
using engine::Sequence;

namespace {

class Runner : public engine::Component {
  ENGINE_COMPONENT(Runner)
 public:
  std::vector<std::string> log;
  Sequence Steps(double game, double real) {
    log.push_back("begin@" + std::to_string(engine::Time::FrameCount()));
    co_await engine::WaitForSeconds(game);
    log.push_back("game@" + std::to_string(engine::Time::FrameCount()));
    co_await engine::WaitForSecondsRealtime(real);
    log.push_back("real@" + std::to_string(engine::Time::FrameCount()));
    co_await engine::NextFrame();
    log.push_back("next@" + std::to_string(engine::Time::FrameCount()));
  }
  Sequence Until(bool* flag) {
    co_await engine::WaitUntil([flag] { return *flag; });
    log.push_back("until@" + std::to_string(engine::Time::FrameCount()));
  }
  Sequence Forever() {
    while (true) {
      ++ticks;
      co_await engine::NextFrame();
    }
  }
  int ticks = 0;
  // Holds `fill` in a frame of about `Size` ints across a wait, then says whether it
  // is still there.
  template <int Size>
  Sequence Holds(int fill, int* intact) {
    std::array<int, Size> values;
    values.fill(fill);
    co_await engine::NextFrame();
    co_await engine::NextFrame();
    *intact += std::all_of(values.begin(), values.end(), [&](int v) { return v == fill; });
  }
};

class SequenceTest : public EngineTest {
 protected:
  Runner* MakeRunner() { return engine->CreateGameObject("R")->AddComponent<Runner>(); }
};

TEST_F(SequenceTest, RunsAtOnceThenResumesOnTheFirstFrameTheWaitHasPassed) {
  Runner* r = MakeRunner();
  Frames(1);  // frame 1
  r->StartSequence(r->Steps(0.1, 0.05));
  EXPECT_EQ(r->log, (std::vector<std::string>{"begin@1"}));
  Frames(6);  // 6 x 1/60 = 0.1 s of game time: frame 7
  EXPECT_EQ(r->log.back(), "game@7");
  Frames(3);  // 0.05 s real time: frame 10
  EXPECT_EQ(r->log.back(), "real@10");
  Frames(1);
  EXPECT_EQ(r->log.back(), "next@11");
}

TEST_F(SequenceTest, ATinyWaitIsOneFrameAtSixtyFps) {
  Runner* r = MakeRunner();
  // Both waits are shorter than a frame of 0.0167 s, yet each takes a full one: the second begins
  // only when the first resumes on frame 1, so it ends on frame 2.
  r->StartSequence(r->Steps(0.005, 0.005));
  Frames(1);
  EXPECT_EQ(r->log.back(), "game@1");
  Frames(1);
  EXPECT_EQ(r->log.back(), "real@2");
}

TEST_F(SequenceTest, GameTimeWaitsStandStillAtTimeScaleZeroRealTimeGoesOn) {
  Runner* r = MakeRunner();
  engine->Clock().timeScale = 0;
  r->StartSequence(r->Steps(0.1, 0.05));
  Frames(60);
  // After a second of real time only the "begin" entry exists, because the first wait counts game
  // time.
  EXPECT_EQ(r->log.size(), 1u);
  engine->Clock().timeScale = 1;
  Frames(6);
  EXPECT_EQ(r->log.size(), 2u);
  engine->Clock().timeScale = 0;
  Frames(3);  // the real-time wait ignores the frozen clock
  EXPECT_EQ(r->log.size(), 3u);
}

TEST_F(SequenceTest, WaitUntilTestsOncePerFrame) {
  Runner* r = MakeRunner();
  bool flag = false;
  r->StartSequence(r->Until(&flag));
  Frames(3);
  // The sequence has already started, but it logs nothing until its condition holds.
  EXPECT_TRUE(r->log.empty());
  flag = true;
  Frames(1);
  EXPECT_EQ(r->log.size(), 1u);
}

TEST_F(SequenceTest, CancelledByHandleByDeactivationAndByDestructionButNotByDisabling) {
  Runner* r = MakeRunner();
  auto h = r->StartSequence(r->Forever());
  Frames(2);
  // One tick from the start and one for each of the two frames.
  EXPECT_EQ(r->ticks, 3);
  r->CancelSequence(h);
  Frames(2);
  EXPECT_EQ(r->ticks, 3);

  r->StartSequence(r->Forever());
  r->SetEnabled(false);
  Frames(2);
  // 3 from before, 1 on starting and 2 from the frames; disabling took none away.
  EXPECT_EQ(r->ticks, 6);  // a disabled component's sequence goes on
  r->SetEnabled(true);
  r->gameObject().SetActive(false);
  Frames(2);
  // Deactivating the object, unlike disabling the component, ends the sequence, so the count stays
  // at 6.
  EXPECT_EQ(r->ticks, 6);
  r->gameObject().SetActive(true);
  EXPECT_FALSE(r->StartSequence(engine::Sequence()));  // an empty sequence gives no handle

  engine::Ref<Runner> ref(r);
  // Left running on purpose, so that destruction meets a sequence that is still waiting.
  r->StartSequence(r->Forever());
  engine->Destroy(&r->gameObject());
  Frames(3);  // the sequence died with its component; nothing touches freed memory
  EXPECT_FALSE(ref);
}

}  // namespace

namespace {

// Ended frames are kept and given to later sequences: frames of several sizes, made,
// ended and made again while others run, each keep what they hold.
TEST_F(SequenceTest, FramesMadeAgainFromEndedOnesKeepTheirOwnValues) {
  Runner* r = MakeRunner();
  int intact = 0;
  int started = 0;
  for (int round = 0; round < 6; ++round) {
    r->StartSequence(r->Holds<4>(round, &intact));
    r->StartSequence(r->Holds<100>(1000 + round, &intact));
    r->StartSequence(r->Holds<700>(2000 + round, &intact));  // past the kept sizes
    started += 3;
    Frames(1);
  }
  Frames(3);
  EXPECT_EQ(intact, started);
}

}  // namespace
