#include "engine/render/DynamicResolution.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace engine {
namespace {

constexpr double Budget = 1.0 / 60.0;
constexpr int Window = DynamicResolution::WindowFrames;

void Feed(DynamicResolution& resolution, double seconds, int frames, double budget = Budget) {
  for (int i = 0; i < frames; ++i) resolution.Add(seconds, budget);
}

// A machine whose frame takes `cost(share)` seconds of work, shown by a pacer that
// never releases frames faster than the budget. Returns the seconds spent at each
// share over `seconds` of play.
std::map<float, double> Play(DynamicResolution& resolution, const std::function<double(float)>& cost, double seconds) {
  std::map<float, double> spent;
  for (double t = 0.0; t < seconds;) {
    const double frame = std::max(cost(resolution.PixelShare()), Budget);
    spent[resolution.PixelShare()] += frame;
    t += frame;
    resolution.Add(frame, Budget);
  }
  return spent;
}

TEST(DynamicResolution, FramesOnTimeKeepTheFullPictureThroughStallsAndJitter) {
  DynamicResolution resolution;
  for (int i = 0; i < 100 * Window; ++i) {
    // Paced frames jitter around the budget; a stall (a level loading) now and then.
    const double frame = i % 40 == 0 ? 0.9 : Budget * (i % 2 ? 1.06 : 0.94);
    resolution.Add(frame, Budget);
  }
  EXPECT_EQ(resolution.PixelShare(), 1.0f);
  EXPECT_EQ(resolution.Scale(), 1.0f);
  resolution.Add(0.0, Budget);  // no frame: the first one after a pause
  EXPECT_EQ(resolution.PixelShare(), 1.0f);
}

TEST(DynamicResolution, MissedFramesStepDownAsFarAsThePixelsSayButNeverBelowHalf) {
  struct Case {
    const char* name;
    double frame;  // median frame time, in budgets
    float share;   // after one window
  };
  for (const Case& c : {Case{"just missed: one step", 1.15, 0.84f}, Case{"a third over: 0.6 would fit", 1.5, 0.6f},
                        Case{"far over: straight to half", 3.0, 0.5f}}) {
    DynamicResolution resolution;
    Feed(resolution, c.frame * Budget, Window - 1);
    EXPECT_EQ(resolution.PixelShare(), 1.0f) << c.name << ": a window is judged whole";
    resolution.Add(c.frame * Budget, Budget);
    EXPECT_EQ(resolution.PixelShare(), c.share) << c.name;
  }
  DynamicResolution resolution;
  Feed(resolution, 3.0 * Budget, 100 * Window);
  EXPECT_EQ(resolution.PixelShare(), 0.5f);
  EXPECT_NEAR(resolution.Scale(), std::sqrt(0.5f), 1e-6f);
  resolution.Reset();
  EXPECT_EQ(resolution.PixelShare(), 1.0f);
}

TEST(DynamicResolution, TheBudgetIsTheRateAimedAt) {
  DynamicResolution resolution;
  Feed(resolution, 0.025, 10 * Window, 1.0 / 30.0);
  EXPECT_EQ(resolution.PixelShare(), 1.0f) << "25 ms frames keep 30 fps";
  Feed(resolution, 0.025, Window, Budget);
  EXPECT_LT(resolution.PixelShare(), 1.0f) << "and miss 60";
}

TEST(DynamicResolution, ATryOfTheLargerPictureThatMissesIsUndoneAndWaitsTwiceAsLong) {
  DynamicResolution resolution;
  Feed(resolution, 1.15 * Budget, Window);
  ASSERT_EQ(resolution.PixelShare(), 0.84f);
  const int firstTry = static_cast<int>(std::ceil(DynamicResolution::FirstTrySeconds / Budget));
  Feed(resolution, Budget, firstTry - Window);
  EXPECT_EQ(resolution.PixelShare(), 0.84f) << "on time, but not for long enough yet";
  Feed(resolution, Budget, 2 * Window);
  ASSERT_EQ(resolution.PixelShare(), 1.0f) << "tried";
  Feed(resolution, 1.15 * Budget, Window);
  ASSERT_EQ(resolution.PixelShare(), 0.84f) << "missed at once: undone, one step only";
  Feed(resolution, Budget, firstTry + Window);
  EXPECT_EQ(resolution.PixelShare(), 0.84f) << "the next try waits longer";
  Feed(resolution, Budget, firstTry + Window);
  ASSERT_EQ(resolution.PixelShare(), 1.0f);
  Feed(resolution, Budget, DynamicResolution::TryWindows * Window);
  Feed(resolution, 1.15 * Budget, Window);
  EXPECT_EQ(resolution.PixelShare(), 0.84f) << "a later miss is a step down like any other";
  Feed(resolution, Budget, firstTry + Window);
  EXPECT_EQ(resolution.PixelShare(), 1.0f) << "a try that held halved the wait";
}

TEST(DynamicResolution, SettlesOnTheLargestPictureThatKeepsTheRate) {
  // A software rasteriser where even half the pixels miss 60 fps: straight down, no tries.
  DynamicResolution slow;
  auto spent = Play(
      slow, [](float share) { return 0.008 + 0.024 * share; }, 60.0);
  EXPECT_EQ(slow.PixelShare(), 0.5f);
  EXPECT_LT(spent[1.0f] + spent[0.84f] + spent[0.7f] + spent[0.6f], 0.6) << "half the pixels within two windows";

  // A machine where 0.7 of the pixels fit and 0.84 do not: it stays at 0.7 and tries
  // the larger picture ever more rarely, so few frames are lost to the tries.
  DynamicResolution middle;
  spent = Play(
      middle, [](float share) { return 0.004 + 0.018 * share; }, 300.0);
  EXPECT_EQ(middle.PixelShare(), 0.7f);
  EXPECT_GT(spent[0.7f], 290.0);
  EXPECT_LT(spent[0.84f], 0.015 * 300.0);

  // A fast machine never leaves the full picture.
  DynamicResolution fast;
  spent = Play(
      fast, [](float share) { return 0.012 * share; }, 60.0);
  EXPECT_EQ(spent.size(), 1u);
  EXPECT_EQ(fast.PixelShare(), 1.0f);
}

}  // namespace
}  // namespace engine
