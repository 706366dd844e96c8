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
  DynamicResolution resolution;  // frames that go with the pixels and miss even at half of them
  Play(
      resolution, [](float share) { return 3.0 * Budget * share; }, 30.0);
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
  // A software rasteriser where even half the pixels miss 60 fps, but go faster with
  // fewer pixels: straight down, and the larger pictures tried ever more rarely.
  DynamicResolution slow;
  const auto slowCost = [](float share) { return 0.008 + 0.024 * share; };
  auto spent = Play(slow, slowCost, 1.5);
  EXPECT_LT(spent[1.0f] + spent[0.84f] + spent[0.7f] + spent[0.6f], 0.6) << "half the pixels within two windows";
  spent = Play(slow, slowCost, 300.0);
  EXPECT_EQ(slow.PixelShare(), 0.5f);
  EXPECT_GT(spent[0.5f], 0.98 * 300.0);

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

TEST(DynamicResolution, AStepDownThatGainsNothingIsUndoneAndHeldOffEverLonger) {
  // Both pictures miss alike: the scale-up costs what the smaller picture saves.
  const double frame = 1.15 * Budget;
  const int holdWindows = static_cast<int>(std::ceil(DynamicResolution::FirstHoldSeconds / (Window * frame)));
  DynamicResolution resolution;
  auto windows = [&](int count) { Feed(resolution, frame, count * Window); };
  windows(1);
  ASSERT_EQ(resolution.PixelShare(), 0.84f);
  windows(1);
  ASSERT_EQ(resolution.PixelShare(), 1.0f) << "no faster: back at once";
  windows(holdWindows - 1);
  EXPECT_EQ(resolution.PixelShare(), 1.0f) << "the frames miss, but the hold lasts";
  windows(1);
  ASSERT_EQ(resolution.PixelShare(), 0.84f) << "the hold is over: stepped down again";
  windows(1);
  ASSERT_EQ(resolution.PixelShare(), 1.0f);
  windows(2 * holdWindows - 1);
  EXPECT_EQ(resolution.PixelShare(), 1.0f) << "the second hold is twice as long";
  windows(1);
  ASSERT_EQ(resolution.PixelShare(), 0.84f);
  windows(1);
  ASSERT_EQ(resolution.PixelShare(), 1.0f);

  Feed(resolution, 3.0 * Budget, Window);
  EXPECT_EQ(resolution.PixelShare(), 0.5f) << "a much heavier load ends the hold: as far down as it needs";

  resolution.Reset();
  windows(2);
  ASSERT_EQ(resolution.PixelShare(), 1.0f);
  resolution.Reset();
  windows(1);
  EXPECT_EQ(resolution.PixelShare(), 0.84f) << "a Reset forgets the hold";
}

TEST(DynamicResolution, AStepDownIsKeptOnlyIfItsFramesAreClearlyFaster) {
  struct Case {
    const char* name;
    double after;  // each window's median after the step from 1.4 budgets to 0.7 of the pixels
    float share;   // once the windows after it are judged
  };
  for (const Case& c : {Case{"fits: 60 fps", 1.0, 0.7f},
                        Case{"both miss, 8 % faster: kept (the step on to 0.5, no faster, undone)", 1.29, 0.7f},
                        Case{"both miss, 2 % faster", 1.37, 1.0f}, Case{"slower", 1.6, 1.0f}}) {
    DynamicResolution resolution;
    Feed(resolution, 1.4 * Budget, Window);
    ASSERT_EQ(resolution.PixelShare(), 0.7f) << c.name;
    Feed(resolution, c.after * Budget, DynamicResolution::JudgeWindows * Window);
    EXPECT_EQ(resolution.PixelShare(), c.share) << c.name;
  }
  DynamicResolution noisy;
  Feed(noisy, 1.4 * Budget, Window);
  Feed(noisy, Budget, Window);
  Feed(noisy, 1.4 * Budget, Window);
  EXPECT_EQ(noisy.PixelShare(), 1.0f) << "a window that gained, then one that did not: undone";
}

TEST(DynamicResolution, WhereTheSmallerPictureIsNoFasterTheSettingCostsAlmostNothing) {
  // llvmpipe at 720x1280: the smaller picture and its scale-up take a little longer.
  DynamicResolution resolution;
  auto spent = Play(
      resolution, [](float share) { return 0.019 + 0.002 * (1.0 - share); }, 300.0);
  EXPECT_EQ(resolution.PixelShare(), 1.0f);
  EXPECT_LT(300.0 - spent[1.0f], 0.01 * 300.0) << "a window now and then, ever more rarely";
}

TEST(DynamicResolution, AStepThatAPassingLoadMadeLookFasterDoesNotStay) {
  // The first window of play is slow at any size; after it half the pixels cost what
  // the full picture costs, and the shares between cost more (llvmpipe's scale-up).
  DynamicResolution resolution;
  int frames = 0;
  auto spent = Play(
      resolution,
      [&frames](float share) {
        if (++frames <= Window) return 0.03;
        return share == 1.0f || share == 0.5f ? 0.019 : 0.022;
      },
      300.0);
  EXPECT_EQ(resolution.PixelShare(), 1.0f);
  EXPECT_GT(spent[1.0f], 0.9 * 300.0);
}

}  // namespace
}  // namespace engine
