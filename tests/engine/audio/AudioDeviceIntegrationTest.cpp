#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/audio/AudioSystem.h"
#include "tests/engine/audio/AudioTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

using engine::AudioClip;
using engine::AudioSystem;
using Clock = std::chrono::steady_clock;

namespace {

// The real OpenAL path on OpenAL Soft's null driver, which mixes in real time
// without a sound card. The driver must be chosen before the process's first AL call.
class AudioDeviceIntegration : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { setenv("ALSOFT_DRIVERS", "null", 1); }

  // Advances the frame loop until the player stops, or gives up after `limit`.
  static bool RunUntilStopped(AudioSystem& system, engine::AudioPlayer& player, std::chrono::seconds limit) {
    auto deadline = Clock::now() + limit;
    while (player.IsPlaying() && Clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      system.Update(0.01f);
    }
    return !player.IsPlaying();
  }

  std::shared_ptr<const AudioClip> clip =
      AudioClip::FromSamples("tone", 1, 22050, audiotest::Sine(22050 * 2 / 5, 22050, 440.0));  // 0.4 s
};

TEST_F(AudioDeviceIntegration, PlaysPausesAndFinishesAClipOnTheDevice) {
  AudioSystem system;
  ASSERT_FALSE(system.IsSilent()) << "OpenAL Soft's null device did not open";
  EXPECT_FALSE(system.DeviceName().empty());

  auto player = system.CreatePlayer();
  player->SetClip(clip);
  player->SetVolume(0.5f);
  player->Play();
  EXPECT_TRUE(player->IsPlaying());

  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  player->Pause();
  EXPECT_FALSE(player->IsPlaying());
  EXPECT_TRUE(player->IsPaused());
  float heldAt = player->Time();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FLOAT_EQ(player->Time(), heldAt);

  player->UnPause();
  EXPECT_TRUE(player->IsPlaying());
  ASSERT_TRUE(RunUntilStopped(system, *player, std::chrono::seconds(10)));
  EXPECT_FALSE(player->IsPaused());
  EXPECT_EQ(player->Time(), 0.0f);
}

TEST_F(AudioDeviceIntegration, SlowPitchLengthensTheClip) {
  AudioSystem system;
  ASSERT_FALSE(system.IsSilent());
  auto player = system.CreatePlayer();
  player->SetClip(clip);
  player->SetPitch(0.4f);
  auto start = Clock::now();
  player->Play();
  ASSERT_TRUE(RunUntilStopped(system, *player, std::chrono::seconds(10)));
  // 0.4 s at pitch 0.4 lasts 1 s; the mixer may run up to a few periods ahead.
  EXPECT_GT(std::chrono::duration<double>(Clock::now() - start).count(), 0.7);
}

TEST_F(AudioDeviceIntegration, ListenerPauseHoldsSourcesExceptTheFlaggedOnes) {
  AudioSystem system;
  ASSERT_FALSE(system.IsSilent());
  auto sound = system.CreatePlayer();
  auto music = system.CreatePlayer();
  sound->SetClip(clip);
  music->SetClip(clip);
  music->SetIgnoreListenerPause(true);
  sound->Play();
  music->Play();
  system.SetListenerPaused(true);
  float heldAt = sound->Time();
  ASSERT_TRUE(RunUntilStopped(system, *music, std::chrono::seconds(10)));
  EXPECT_TRUE(sound->IsPlaying());
  EXPECT_FLOAT_EQ(sound->Time(), heldAt);
  system.SetListenerPaused(false);
  EXPECT_TRUE(RunUntilStopped(system, *sound, std::chrono::seconds(10)));
}

TEST_F(AudioDeviceIntegration, LoopingSourceOutlastsItsClipAndStopRewinds) {
  AudioSystem system;
  ASSERT_FALSE(system.IsSilent());
  auto player = system.CreatePlayer();
  player->SetClip(clip);
  player->SetLoop(true);
  player->SetTime(0.3f);
  player->Play();
  EXPECT_GE(player->Time(), 0.29f);
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  system.Update(0.6f);
  EXPECT_TRUE(player->IsPlaying());
  player->Stop();
  EXPECT_FALSE(player->IsPlaying());
  EXPECT_EQ(player->Time(), 0.0f);
}

}  // namespace

namespace {

// Without any usable output the system falls back to the silent backend, keeps the
// same timings and says once that sound is off. Run in a fresh process, since the
// driver list is read at the process's first AL call.
TEST(AudioDeviceFallbackDeathTest, NoDeviceGivesTheSilentBackend) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("ALSOFT_DRIVERS", "no-such-driver", 1);
        audiotest::LogCapture log;
        AudioSystem system;
        auto player = system.CreatePlayer();
        player->SetClip(AudioClip::FromSamples("c", 1, 100, std::vector<std::int16_t>(100)));
        player->SetPitch(0.4f);
        player->Play();
        for (int i = 0; i < 149; ++i) system.Update(1.0f / 60.0f);
        bool playingBeforeTheEnd = player->IsPlaying();
        system.Update(2.0f / 60.0f);
        bool ok = system.IsSilent() && playingBeforeTheEnd && !player->IsPlaying() &&
                  log.Lines(spdlog::level::info).size() == 1 && log.Has(spdlog::level::info, "sound is off");
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
