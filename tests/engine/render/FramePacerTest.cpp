/*
 * Checks that Wait spaces frames at least one interval apart and returns the seconds since the
 * previous frame. The first call, or the first after Reset, returns 0 at once and only starts the
 * cadence, so each test makes that call before timing anything.
 */
#include "engine/render/FramePacer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace engine {
namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Only lower bounds: a busy machine can make frames slower, never faster.
TEST(FramePacer, NeverReleasesFramesFasterThanTheTarget) {
  FramePacer pacer(60.0);
  EXPECT_EQ(pacer.Wait(), 0.0) << "the first frame does not wait";
  const Clock::time_point start = Clock::now();
  double reported = 0.0;
  // Twelve waits span twelve intervals, 0.2 seconds in all; a millisecond is allowed for timer
  // rounding.
  for (int i = 0; i < 12; ++i) reported += pacer.Wait();
  EXPECT_GE(SecondsSince(start), 12.0 / 60.0 - 1e-3);
  EXPECT_GE(reported, 12.0 / 60.0 - 1e-3);
}

TEST(FramePacer, ALateFrameDoesNotMakeTheNextOnesRush) {
  FramePacer pacer(60.0);
  pacer.Wait();
  std::this_thread::sleep_for(std::chrono::milliseconds(120));  // a long stall: seven frames missed
  const double stalled = pacer.Wait();
  EXPECT_GE(stalled, 0.12);
  const Clock::time_point start = Clock::now();
  // If the pacer kept its old deadlines, these waits would return at once to make up for the
  // stall.
  for (int i = 0; i < 3; ++i) pacer.Wait();
  EXPECT_GE(SecondsSince(start), 3.0 / 60.0 - 1e-3) << "missed frames are not caught up";
}

TEST(FramePacer, ResetStartsAFreshCadence) {
  FramePacer pacer(30.0);
  pacer.Wait();
  pacer.Reset();
  EXPECT_EQ(pacer.Wait(), 0.0);
  const Clock::time_point start = Clock::now();
  pacer.Wait();
  EXPECT_GE(SecondsSince(start), 1.0 / 30.0 - 1e-3);
  EXPECT_DOUBLE_EQ(pacer.TargetFps(), 30.0);
}

}  // namespace
}  // namespace engine
