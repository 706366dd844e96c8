/*
 * Checks the controller that trades rendered pixels for frame time. Frame times go in through Add
 * and are judged one full window at a time. A window too close to the budget moves one step down
 * the Shares table at once, while moving up takes UpWindows roomy windows in a row. The tests feed
 * constant times, as fractions of the budget, and read the share back.
 */
#include "engine/render/DynamicResolution.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

constexpr double Frame = DynamicResolution::FrameSeconds;

void Feed(DynamicResolution& resolution, double seconds, int frames) {
  for (int i = 0; i < frames; ++i) resolution.Add(seconds);
}

TEST(DynamicResolution, AFrameThatWouldMissStepsDownButNeverBelowHalfThePixels) {
  DynamicResolution resolution;
  EXPECT_EQ(resolution.Scale(), 1.0f);
  // Even 0.9 of the budget counts as too slow, but nothing changes until the window's last frame
  // arrives.
  Feed(resolution, 0.9 * Frame, DynamicResolution::WindowFrames - 1);
  EXPECT_EQ(resolution.PixelShare(), 1.0f) << "one window is judged as a whole";
  resolution.Add(0.9 * Frame);
  EXPECT_EQ(resolution.PixelShare(), DynamicResolution::Shares[1]);
  // However long the overload lasts, the share stops at 0.5. Scale applies per side, so it is the
  // square root, about 0.707.
  Feed(resolution, 3.0 * Frame, 100 * DynamicResolution::WindowFrames);
  EXPECT_EQ(resolution.PixelShare(), 0.5f);
  EXPECT_NEAR(resolution.Scale(), std::sqrt(0.5f), 1e-6f);
  resolution.Reset();
  EXPECT_EQ(resolution.PixelShare(), 1.0f);
}

TEST(DynamicResolution, RoomToSpareStepsUpOnlyAfterASecondAndAMissUndoesTheWait) {
  DynamicResolution resolution;
  // Each slow window costs one step, so two of them lead to Shares[2].
  Feed(resolution, 0.9 * Frame, 2 * DynamicResolution::WindowFrames);
  ASSERT_EQ(resolution.PixelShare(), DynamicResolution::Shares[2]);
  // Fits at this size and would fit one step up, but not with the room asked for.
  Feed(resolution, 0.52 * Frame, 10 * DynamicResolution::WindowFrames);
  EXPECT_EQ(resolution.PixelShare(), DynamicResolution::Shares[2]);
  Feed(resolution, 0.2 * Frame, (DynamicResolution::UpWindows - 1) * DynamicResolution::WindowFrames);
  EXPECT_EQ(resolution.PixelShare(), DynamicResolution::Shares[2]);
  Feed(resolution, 0.6 * Frame, DynamicResolution::WindowFrames);  // not roomy: the count starts again
  Feed(resolution, 0.2 * Frame, (DynamicResolution::UpWindows - 1) * DynamicResolution::WindowFrames);
  EXPECT_EQ(resolution.PixelShare(), DynamicResolution::Shares[2]);
  // This window completes the unbroken run of UpWindows and earns exactly one step.
  Feed(resolution, 0.2 * Frame, DynamicResolution::WindowFrames);
  EXPECT_EQ(resolution.PixelShare(), DynamicResolution::Shares[1]);
  // Enough roomy windows for two more steps, though only one is left before full size.
  Feed(resolution, 0.2 * Frame, 2 * DynamicResolution::UpWindows * DynamicResolution::WindowFrames);
  EXPECT_EQ(resolution.PixelShare(), 1.0f) << "and no higher";
}

}  // namespace
}  // namespace engine
