/*
 * Checks that haptic pulses reach a backend with the right kind and frame number, and that the
 * on/off switch stops them. Most tests use a default-built object, whose recorder exposes the list
 * of played pulses; one hands in its own backend and gets a null recorder instead. The frame
 * number comes from a callback asked at each pulse, so the tests move time on by changing a local
 * variable.
 */
#include "engine/platform/Haptics.h"

#include <gtest/gtest.h>

#include "engine/platform/RecordingHapticsBackend.h"

namespace engine {
namespace {

TEST(Haptics, RecordsEachPulseWithItsKindAndFrame) {
  Haptics haptics;
  std::int64_t frame = 10;
  // The lambda holds frame by reference, so changing the local changes the stamp of the next
  // pulse.
  haptics.SetFrameSource([&] { return frame; });
  haptics.Selection();
  frame = 11;
  haptics.HeavyImpact();
  haptics.Play(HapticKind::Selection);

  ASSERT_NE(haptics.Recorder(), nullptr);
  const auto& pulses = haptics.Recorder()->Pulses();
  ASSERT_EQ(pulses.size(), 3u);
  EXPECT_EQ(pulses[0].kind, HapticKind::Selection);
  EXPECT_EQ(pulses[0].frame, 10);
  EXPECT_EQ(pulses[1].kind, HapticKind::HeavyImpact);
  EXPECT_EQ(pulses[1].frame, 11);
  EXPECT_EQ(pulses[2].frame, 11);
  EXPECT_GE(pulses[0].seconds, 0.0);
  EXPECT_LE(pulses[0].seconds, pulses[2].seconds);
}

TEST(Haptics, KeepsOnlyTheNewestPulses) {
  Haptics haptics;
  std::int64_t frame = 0;
  haptics.SetFrameSource([&] { return frame; });
  const auto kept = static_cast<std::int64_t>(RecordingHapticsBackend::kKept);
  // Pulses are stamped 0 to kept + 43; the first 44 fall out, so the oldest one left carries 44.
  for (frame = 0; frame < kept + 44; ++frame) haptics.Selection();
  const auto& pulses = haptics.Recorder()->Pulses();
  ASSERT_EQ(pulses.size(), RecordingHapticsBackend::kKept);
  EXPECT_EQ(pulses.front().frame, 44);
  EXPECT_EQ(pulses.back().frame, kept + 43);
}

TEST(Haptics, SwitchedOffNothingIsPlayed) {
  Haptics haptics;
  EXPECT_TRUE(haptics.HapticsEnabled());
  haptics.SetHapticsEnabled(false);
  haptics.Selection();
  haptics.HeavyImpact();
  EXPECT_TRUE(haptics.Recorder()->Pulses().empty());

  haptics.SetHapticsEnabled(true);
  haptics.HeavyImpact();
  ASSERT_EQ(haptics.Recorder()->Pulses().size(), 1u);
  EXPECT_EQ(haptics.Recorder()->Pulses()[0].kind, HapticKind::HeavyImpact);
  EXPECT_EQ(haptics.Recorder()->Pulses()[0].frame, -1);  // no frame source
}

// A device backend gets the same pulses; only the recording backend answers Recorder().
TEST(Haptics, PlaysThroughTheGivenBackend) {
  struct CountingBackend : HapticsBackend {
    // Points at the test's own counter, since the backend is moved into Haptics and cannot be
    // asked afterwards.
    int* played;
    explicit CountingBackend(int* counter) : played(counter) {}
    void Play(const HapticPulse&) override { ++*played; }
  };
  int played = 0;
  Haptics haptics(std::make_unique<CountingBackend>(&played));
  haptics.Selection();
  haptics.SetHapticsEnabled(false);
  haptics.Selection();
  EXPECT_EQ(played, 1);
  EXPECT_EQ(haptics.Recorder(), nullptr);
}

TEST(Haptics, SharedInstanceRecordsOnDesktop) {
  EXPECT_NE(Haptics::Shared().Recorder(), nullptr);
  EXPECT_EQ(&Haptics::Shared(), &Haptics::Shared());
  EXPECT_STREQ(HapticKindName(HapticKind::HeavyImpact), "heavy_impact");
}

}  // namespace
}  // namespace engine
