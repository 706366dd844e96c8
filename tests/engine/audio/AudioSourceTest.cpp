/*
 * Drives audio sources, clips and the audio subsystem through a real engine, with no sound device
 * needed. Tests write WAV files into the fixture's content folder, load them by path through the
 * resource store, and give them to sources made in code or from a JSON template. They then step
 * whole frames and read play state and clip time, so expected values are frame counts times 1/60
 * s. Silent audio is added before the first source, except where its automatic installation is the
 * thing under test.
 */
#include "engine/audio/AudioSource.h"

#include <gtest/gtest.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSubsystem.h"
#include "tests/engine/audio/AudioTestSupport.h"
#include "tests/support/EngineFixture.h"

using engine::AudioClip;
using engine::AudioSource;
using engine::AudioSubsystem;

namespace {

class AudioSourceTest : public testing_support::EngineTest {
 protected:
  // Templates name components by type string, so the audio types must be registered before a test
  // instantiates one.
  AudioSourceTest() { engine::RegisterAudioComponents(engine->Registry()); }

  // A 0.5 s mono tone written into the test's content folder.
  void WriteTone(const std::string& path, int rate = 8000) {
    // Half the rate in samples is half a second: 8000 gives 4000 samples, the 0.5 s that the
    // timing tests count on.
    auto bytes = audiotest::Wav({.sampleRate = static_cast<std::uint32_t>(rate)}, audiotest::Sine(rate / 2, rate, 440));
    // Built from an iterator range because WAV data holds zero bytes, which would cut a C string
    // short.
    content.Write(path, std::string(bytes.begin(), bytes.end()));
  }
  AudioSource* MakeSource() { return engine->CreateGameObject("Speaker")->AddComponent<AudioSource>(); }
};

TEST_F(AudioSourceTest, WithoutAnAudioSetUpASilentSubsystemIsInstalledOnce) {
  EXPECT_EQ(engine->Get<AudioSubsystem>(), nullptr);
  AudioSource* a = MakeSource();
  AudioSource* b = MakeSource();
  auto* audio = engine->Get<AudioSubsystem>();
  ASSERT_NE(audio, nullptr);
  EXPECT_TRUE(audio->IsSilent());
  // A second Add hands back the installed subsystem instead of replacing it, so the sources'
  // players stay valid.
  EXPECT_EQ(&engine->Add<AudioSubsystem>(), audio);
  EXPECT_EQ(audio->System().PlayerCount(), 2u);
  engine->Destroy(a);
  engine->Destroy(b);
  // Destroy takes effect at the end of a frame, so the players are released only after one has
  // run.
  Frames(1);
  EXPECT_EQ(audio->System().PlayerCount(), 0u);
}

TEST_F(AudioSourceTest, ClipsLoadThroughTheStoreByPathWithoutExtension) {
  engine->Add<AudioSubsystem>(engine::AudioSettings{.silent = true});
  WriteTone("Audio/Sounds/beep.wav");
  // A neighbour that is no sound: LoadAll must pass over it, which is why the count below is 1.
  content.Write("Audio/Sounds/readme.txt", "not a sound");
  auto clip = engine->Resources().Load<AudioClip>("Audio/Sounds/beep");
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->Name(), "beep");
  EXPECT_FLOAT_EQ(clip->Length(), 0.5f);
  EXPECT_EQ(engine->Resources().Load<AudioClip>("Audio/Sounds/beep"), clip) << "cached";
  EXPECT_EQ(engine->Resources().TryLoad<AudioClip>("Audio/Sounds/none"), nullptr);
  EXPECT_EQ(engine->Resources().LoadAll<AudioClip>("Audio/Sounds").size(), 1u);
}

TEST_F(AudioSourceTest, AnUndecodableClipIsAContentErrorNamingItsPath) {
  engine->Add<AudioSubsystem>(engine::AudioSettings{.silent = true});
  // The RIFF and WAVE tags are in place, but the data ends after a chunk id with no size, so
  // decoding has to fail.
  content.Write("Audio/broken.wav", "RIFF....WAVEjunk");
  try {
    engine->Resources().Load<AudioClip>("Audio/broken");
    // Reached only when Load returns normally; the path in the message is checked in the handler.
    FAIL() << "expected a content error";
  } catch (const engine::ContentError& e) {
    EXPECT_NE(std::string(e.what()).find("Audio/broken"), std::string::npos) << e.what();
  }
}

TEST_F(AudioSourceTest, TheGeneratedSoundsAreFoundBesideTheAuthoredContent) {
  // The program gives the store both roots; the sounds exist only in the build tree.
  engine->Resources().SetRoots({STAMPEDE_SOURCE_CONTENT_DIR, STAMPEDE_BUILD_CONTENT_DIR});
  engine->Add<AudioSubsystem>(engine::AudioSettings{.silent = true});
  auto music = engine->Resources().Load<AudioClip>("Audio/Music/Background");
  EXPECT_GE(music->Length(), 30.f);
  std::vector<std::string> cached;
  // The literal is split because a hex escape takes in every hex digit that follows: joined up,
  // the "ac" of "aching" would become part of the last escape.
  for (auto& clip : engine->Resources().LoadAll<AudioClip>("Audio/Sounds/\xD0\xA1"
                                                           "aching"))
    cached.push_back(clip->Name());
  // Compares order as well as content, so LoadAll has to return the clips sorted by name.
  EXPECT_EQ(cached, (std::vector<std::string>{"button", "fight", "gun", "run", "warning"}));
  for (const char* name : {"buy", "victory"})
    EXPECT_NE(engine->Resources().TryLoad<AudioClip>(std::string("Audio/Sounds/NotCaching/") + name), nullptr) << name;
}

TEST_F(AudioSourceTest, AuthoredSourcePlaysOnEnableAndKeepsItsFields) {
  engine->Add<AudioSubsystem>(engine::AudioSettings{.silent = true});
  WriteTone("Audio/beep.wav");
  auto tpl = TemplateFrom("Prefabs/Speaker", R"({"name": "Speaker", "components": [
      {"type": "AudioSource", "clip": {"asset": "Audio/beep"}, "volume": 0.25, "pitch": 2.0, "loop": false,
       "ignoreListenerPause": true}]})");
  // The template says nothing about playing on awake, so playing right after this call shows that
  // authored sources do so by default.
  engine::GameObject* go = engine->Instantiate(*tpl);
  auto* source = go->GetComponent<AudioSource>();
  ASSERT_NE(source, nullptr);
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_FLOAT_EQ(source->Volume(), 0.25f);
  EXPECT_FLOAT_EQ(source->Pitch(), 2.f);
  EXPECT_TRUE(source->IgnoreListenerPause());
  // 0.5 s at pitch 2 ends after 0.25 s of real time: 15 frames.
  Frames(14);
  // 14 frames at pitch 2 cover 14 / 60 * 2 = 0.467 s of the 0.5 s clip; the fifteenth reaches its
  // end, and without looping the source stops.
  EXPECT_TRUE(source->IsPlaying());
  Frames(1);
  EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioSourceTest, ClocksRunOnRealTimeAndTheListenerPauseHoldsAllButFlaggedSources) {
  auto& audio = engine->Add<AudioSubsystem>(engine::AudioSettings{.silent = true});
  WriteTone("Audio/beep.wav");
  auto clip = engine->Resources().Load<AudioClip>("Audio/beep");
  AudioSource* sound = MakeSource();
  AudioSource* music = MakeSource();
  for (AudioSource* s : {sound, music}) {
    s->SetClip(clip);
    s->Play();
  }
  music->SetIgnoreListenerPause(true);
  engine::Time::SetTimeScale(0.f);  // a paused game does not stop what is heard
  audio.SetListenerPaused(true);
  Frames(15);
  // The paused source keeps its place at 0 rather than stopping, while the flagged one has moved
  // on by 15 / 60 = 0.25 s.
  EXPECT_FLOAT_EQ(sound->Time(), 0.f);
  EXPECT_NEAR(music->Time(), 0.25f, 1e-4f);
  audio.SetListenerPaused(false);
  Frames(15);
  EXPECT_NEAR(sound->Time(), 0.25f, 1e-4f);
  // Music has now run 30 frames, the whole 0.5 s, while sound has only had the 15 since the pause
  // was lifted.
  EXPECT_FALSE(music->IsPlaying());
}

TEST_F(AudioSourceTest, DisablingStopsAndInactiveSourcesCannotPlay) {
  engine->Add<AudioSubsystem>(engine::AudioSettings{.silent = true});
  WriteTone("Audio/beep.wav");
  AudioSource* source = MakeSource();
  source->SetClip(engine->Resources().Load<AudioClip>("Audio/beep"));
  // Looping rules out the clip's own end as the reason for the silence checked below.
  source->SetLoop(true);
  source->Play();
  Frames(3);
  source->SetEnabled(false);
  EXPECT_FALSE(source->IsPlaying());
  source->Play();
  EXPECT_FALSE(source->IsPlaying());
  // Deactivated before the component is enabled again, so Play is now refused because of the
  // object alone.
  source->gameObject().SetActive(false);
  source->SetEnabled(true);
  source->Play();
  EXPECT_FALSE(source->IsPlaying());
  // Must be set before activation, since it is read when the source becomes enabled.
  source->SetPlayOnAwake(true);
  source->gameObject().SetActive(true);  // enabled again: plays on enable
  EXPECT_TRUE(source->IsPlaying());
}

}  // namespace
