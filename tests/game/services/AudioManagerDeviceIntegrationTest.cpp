#include <chrono>
#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSubsystem.h"
#include "game/services/AudioManager.h"
#include "game/services/ServicesRegistration.h"
#include "tests/support/EngineFixture.h"

namespace {

// The game's own generated sounds, played by the audio manager through the default
// OpenAL device (OpenAL Soft's null driver mixes in real time without a sound card),
// with frames paced at 60 a second so the device and the game's clock keep together.
class AudioManagerDeviceIntegration : public testing_support::EngineTest {
 protected:
  static void SetUpTestSuite() { setenv("ALSOFT_DRIVERS", "null", 1); }

  AudioManagerDeviceIntegration() {
    engine->Resources().SetRoots({STAMPEDE_SOURCE_CONTENT_DIR, STAMPEDE_BUILD_CONTENT_DIR});
    RegisterServicesComponents(engine->Registry());
    audio = &engine->Add<engine::AudioSubsystem>(engine::AudioSettings{});
  }
  void RealFrames(int n) {
    for (int i = 0; i < n; ++i) {
      std::this_thread::sleep_for(std::chrono::microseconds(16667));
      Frames(1);
    }
  }

  engine::AudioSubsystem* audio = nullptr;
};

struct Cue {
  const char* id;
  float volume;
  float pitch;
};

TEST_F(AudioManagerDeviceIntegration, EveryCueAndTheMusicPlayOnTheDevice) {
  ASSERT_FALSE(audio->IsSilent()) << "OpenAL Soft's null device did not open";
  auto* manager = engine->CreateGameObject("Core")->AddComponent<AudioManager>();
  manager->SetAudioActive(true);
  manager->PlayMusic("Background", 0.7f, 1.f);

  // The light's cue on green and on red, a shot, a button, a purchase, the win, a punch.
  const Cue cues[] = {{"run", 0.5f, 1.f}, {"run", 0.5f, 0.4f},   {"gun", 0.5f, 1.f},  {"button", 1.f, 1.f},
                      {"buy", 1.f, 1.f},  {"victory", 1.f, 1.f}, {"fight", 1.f, 1.f}, {"warning", 0.6f, 1.f}};
  float longest = 0.f;
  for (const Cue& cue : cues) {
    size_t before = manager->currentSoundSources.size();
    manager->PlaySound(cue.id, cue.volume, false, 2, cue.pitch);
    ASSERT_EQ(manager->currentSoundSources.size(), before + 1) << cue.id;
    engine::AudioSource& source = *manager->currentSoundSources.back();
    EXPECT_TRUE(source.IsPlaying()) << cue.id;
    EXPECT_GT(source.Clip()->Length(), 0.05f) << cue.id;
    longest = std::max(longest, source.Clip()->Length());
  }
  EXPECT_EQ(manager->cachingSounds.size(), 5u);

  RealFrames(30);
  ASSERT_TRUE(manager->currentMusicSource);
  EXPECT_TRUE(manager->currentMusicSource->IsPlaying());
  EXPECT_GT(manager->currentMusicSource->Volume(), 0.2f);
  EXPECT_GT(manager->currentMusicSource->Time(), 0.2f) << "the device advances the track";

  RealFrames(static_cast<int>(longest * 60.f) + 5);
  EXPECT_TRUE(manager->currentSoundSources.empty()) << "each cue is removed after its clip's length";
  EXPECT_TRUE(manager->currentMusicSource->IsPlaying());
  EXPECT_FLOAT_EQ(manager->currentMusicSource->Volume(), 0.7f);
}

}  // namespace
