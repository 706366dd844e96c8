/*
 * Checks how the audio manager hands out, times and takes back its players, and how its music
 * fades, by stepping game frames at 60 a second over short tones made by the fixture. A sound that
 * is accepted enters currentSoundSources and leaves it when its time is up or it is stopped; its
 * player then stays on the container, without a clip, for a later sound. Music has one separate
 * source, and its clip and volume changes land on a following frame, which is why the tests step
 * at least one frame before reading them. The frame counts follow from the tone lengths, so the
 * two must change together.
 */
#include "game/services/AudioManager.h"

#include <gtest/gtest.h>

#include "engine/audio/AudioClip.h"
#include "engine/core/Time.h"
#include "tests/game/services/ServicesTestSupport.h"

using engine::AudioSource;

namespace {

// The literal is split because a hex escape takes in every hex digit after it: written in one
// piece, the "ac" of "aching" would become part of the \xA1 escape.
const std::string kCaching =
    "Audio/Sounds/\xD0\xA1"
    "aching";  // first letter: Cyrillic ES

class AudioManagerTest : public services_test::ServicesTest {
 protected:
  // The tones have to exist before a manager does, since the cached folder is read as the
  // component is added. The lengths set the frame counts used below: "run" lasts 30 frames,
  // "button" 6.
  AudioManagerTest() {
    WriteTone(kCaching + "/run", 0.5);
    WriteTone(kCaching + "/button", 0.1);
    WriteTone("Audio/Sounds/NotCaching/buy", 0.3);
    WriteTone("Audio/Music/Background", 2.0);
    WriteTone("Audio/Music/Other", 2.0, 660.0);
  }

  // Passing false leaves the switch as it is on creation, which is off, for tests of the silent
  // state.
  AudioManager* MakeManager(bool soundOn = true) {
    auto* manager = engine->CreateGameObject("Core")->AddComponent<AudioManager>();
    if (soundOn) manager->SetAudioActive(true);
    return manager;
  }
  // Gives every source on the container, idle or playing, and the music source is among them;
  // currentSoundSources holds just the sounds in progress.
  static std::vector<AudioSource*> Players(AudioManager* m) {
    std::vector<AudioSource*> out;
    m->audioContainer->GetComponents(out);
    return out;
  }
  // Skips references to nothing, but expects a clip on the others. That holds because a player
  // loses its clip only once it is off this list.
  static int SoundsNamed(AudioManager* m, const std::string& id) {
    int n = 0;
    for (auto& s : m->currentSoundSources) n += s && s->Clip()->Name() == id;
    return n;
  }
  // Valid only after PlayMusic has found a track; before that the reference is empty.
  static AudioSource& Music(AudioManager* m) { return *m->currentMusicSource; }

  audiotest::LogCapture log;
};

TEST_F(AudioManagerTest, OnCreationMakesItsContainerAndPreloadsTheCachedFolder) {
  AudioManager* m = MakeManager(false);
  ASSERT_TRUE(m->audioContainer);
  EXPECT_EQ(m->audioContainer->Name(), "AudioManagerContainer");
  EXPECT_EQ(m->audioContainer->transform().Parent(), &m->transform());
  // The lists are compared in order, so this also relies on the cache iterating by name. "buy" is
  // absent because it lies in the folder that is not preloaded.
  std::vector<std::string> names;
  for (auto& [name, clip] : m->cachingSounds) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"button", "run"}));
  EXPECT_FALSE(m->isActiv) << "silent until the switch is applied";
  EXPECT_FALSE(m->currentMusicSource);
}

TEST_F(AudioManagerTest, AuthoredFolderPathsAreTheOnesUsed) {
  WriteTone("Sfx/Hot/zap", 0.2);
  WriteTone("Sfx/Cold/hum", 0.2);
  WriteTone("Tunes/Theme", 1.0);
  // The cached path has no trailing slash and the other two have one; the sounds and the track
  // must be found either way.
  auto tpl = TemplateFrom("Prefabs/Audio", R"({"name": "Audio", "components": [{"type": "AudioManager",
      "cachingFolderPath": "Sfx/Hot", "notCachingFolderPath": "Sfx/Cold/", "musicFolderPath": "Tunes/"}]})");
  auto* m = engine->Instantiate(*tpl)->GetComponent<AudioManager>();
  ASSERT_EQ(m->cachingSounds.size(), 1u);
  EXPECT_TRUE(m->cachingSounds.count("zap"));
  m->SetAudioActive(true);
  m->PlaySound("hum", 1, false, 2, 1);
  m->PlaySound("run", 1, false, 2, 1);  // only in the default folder
  m->PlayMusic("Theme", 1, 0);
  Frames(1);
  ASSERT_EQ(m->currentSoundSources.size(), 1u);
  EXPECT_EQ(m->currentSoundSources[0]->Clip()->Name(), "hum");
  EXPECT_EQ(Music(m).Clip()->Name(), "Theme");
  EXPECT_TRUE(log.Has(spdlog::level::err, "Sound 'run' is not exist"));
}

TEST_F(AudioManagerTest, PlayersMadeAheadPlayTheFirstSoundsAndMoreAreMadeWhenTheyAreAllBusy) {
  auto tpl = TemplateFrom("Prefabs/Audio", R"({"name": "Audio", "components": [{"type": "AudioManager",
      "soundPlayersAhead": 2}]})");
  auto* m = engine->Instantiate(*tpl)->GetComponent<AudioManager>();
  m->SetAudioActive(true);
  ASSERT_EQ(Players(m).size(), 2u);
  for (AudioSource* p : Players(m)) EXPECT_FALSE(p->IsPlaying());
  m->PlaySound("run", 1, false, 3, 1);
  m->PlaySound("button", 1, false, 3, 1);
  EXPECT_EQ(Players(m).size(), 2u);
  for (AudioSource* p : Players(m)) EXPECT_TRUE(p->IsPlaying());
  // Both players made ahead are busy, so this call has to add a third. The limit of 3 does not
  // interfere, as only one "run" is playing so far.
  m->PlaySound("run", 1, false, 3, 1);
  EXPECT_EQ(Players(m).size(), 3u);
  EXPECT_EQ(SoundsNamed(m, "run"), 2);
}

TEST_F(AudioManagerTest, SameSoundLimitThenRemovalAfterTheClipsLengthInGameTime) {
  AudioManager* m = MakeManager();
  // The fourth argument limits how many sounds of one name may be listed at once. With a limit of
  // 2 the third call is dropped before it takes a player, so two players exist, not three.
  for (int i = 0; i < 3; ++i) m->PlaySound("run", 0.5f, false, 2, 1);
  ASSERT_EQ(m->currentSoundSources.size(), 2u);
  EXPECT_EQ(Players(m).size(), 2u);
  for (auto& s : m->currentSoundSources) {
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_FLOAT_EQ(s->Volume(), 0.5f);
    EXPECT_FALSE(s->Loop());
    EXPECT_FALSE(s->PlayOnAwake());
  }
  m->PlaySound("button", 1, false, 2, 1);  // another sound has its own limit
  EXPECT_EQ(SoundsNamed(m, "button"), 1);

  Frames(29);  // 0.5 s of "run" is 30 frames
  EXPECT_EQ(SoundsNamed(m, "run"), 2);
  Frames(1);
  EXPECT_EQ(SoundsNamed(m, "run"), 0);
  ASSERT_EQ(Players(m).size(), 3u) << "finished sounds' players are kept for later sounds";
  for (AudioSource* p : Players(m)) {
    EXPECT_FALSE(p->IsPlaying());
    EXPECT_FALSE(p->Clip());
  }
  m->PlaySound("run", 0.5f, false, 2, 1);
  EXPECT_EQ(SoundsNamed(m, "run"), 1);
  EXPECT_EQ(Players(m).size(), 3u) << "a kept player plays it";
  EXPECT_TRUE(log.Lines(spdlog::level::info).empty()) << "the limit is not an error";
}

// Removal is timed in game time while the clip itself plays on in real time. At time scale 0 a
// finished sound therefore stays listed and fills its place in the limit; once time runs again,
// the 0.1 s of "button" passes in 6 frames.
TEST_F(AudioManagerTest, WhileTimeStandsStillFinishedSoundsStillCountTowardTheLimit) {
  AudioManager* m = MakeManager();
  engine::Time::SetTimeScale(0.f);  // a paused menu
  m->PlaySound("button", 1, false, 2, 1);
  m->PlaySound("button", 1, false, 2, 1);
  Frames(30);  // 0.5 s of real time: both clips have finished playing
  for (auto& s : m->currentSoundSources) EXPECT_FALSE(s->IsPlaying());
  m->PlaySound("button", 1, false, 2, 1);
  EXPECT_EQ(SoundsNamed(m, "button"), 2) << "a third press plays nothing";
  engine::Time::SetTimeScale(1.f);
  Frames(6);
  EXPECT_EQ(SoundsNamed(m, "button"), 0);
  m->PlaySound("button", 1, false, 2, 1);
  EXPECT_EQ(SoundsNamed(m, "button"), 1);
}

// The timed removal ignores pitch. At 0.4 the 0.5 s clip would need 1.25 s to play through, yet it
// is cut at frame 30, with about 0.2 s of it heard.
TEST_F(AudioManagerTest, ASlowedSoundIsCutAfterTheClipsOwnLength) {
  AudioManager* m = MakeManager();
  m->PlaySound("run", 0.5f, false, 2, 0.4f);
  AudioSource* s = m->currentSoundSources.at(0).Get();
  EXPECT_FLOAT_EQ(s->Pitch(), 0.4f);
  Frames(29);
  EXPECT_TRUE(s->IsPlaying());
  EXPECT_NEAR(s->Time(), 0.4f * 29 / 60, 1e-3f) << "a slowed clip has not reached its end";
  Frames(1);
  EXPECT_TRUE(m->currentSoundSources.empty());
}

// The switch is tested before the name, so while it is off even an empty or unknown name logs
// nothing. Once on, an empty name is only information, while a name with no clip is an error.
TEST_F(AudioManagerTest, SoundsThatCannotPlayAreSkippedWithTheirMessages) {
  AudioManager* m = MakeManager(false);
  m->PlaySound("run", 1, false, 2, 1);
  m->PlaySound("", 1, false, 2, 1);
  m->PlaySound("nope", 1, false, 2, 1);
  EXPECT_TRUE(m->currentSoundSources.empty());
  EXPECT_TRUE(log.Lines().empty()) << "with the switch off nothing is said";

  m->SetAudioActive(true);
  m->PlaySound("", 1, false, 2, 1);
  m->PlaySound("nope", 1, false, 2, 1);
  m->PlaySound("Run", 1, false, 2, 1);  // names are case-sensitive
  EXPECT_TRUE(m->currentSoundSources.empty());
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{"info: Sound empty or null", "error: Sound 'nope' is not exist",
                                                   "error: Sound 'Run' is not exist"}));
}

TEST_F(AudioManagerTest, UncachedSoundsLoadOnPlayAndLoopsLiveUntilStopped) {
  AudioManager* m = MakeManager();
  EXPECT_FALSE(m->cachingSounds.count("buy"));
  m->PlaySound("buy", 1, true, 1, 1);
  // Refused by the limit of 1, because the first loop is still listed.
  m->PlaySound("buy", 1, true, 1, 1);
  ASSERT_EQ(SoundsNamed(m, "buy"), 1);
  AudioSource* loop = m->currentSoundSources[0].Get();
  // Two seconds, far beyond the 0.3 s clip, so a removal timed by its length would have shown by
  // now.
  Frames(120);
  EXPECT_TRUE(loop->IsPlaying()) << "a looping sound has no timed removal";

  m->PauseSound("buy");
  EXPECT_TRUE(loop->IsPaused());
  float heldAt = loop->Time();
  Frames(5);
  EXPECT_FLOAT_EQ(loop->Time(), heldAt);
  m->ResumeSound("buy");
  EXPECT_TRUE(loop->IsPlaying());

  // The raw pointer stays usable after the stop because the player is kept on the container and
  // not destroyed.
  m->StopSound("buy");
  m->StopSound("buy");  // nothing left: nothing happens
  EXPECT_TRUE(m->currentSoundSources.empty());
  EXPECT_FALSE(loop->IsPlaying());
  EXPECT_FALSE(loop->Clip()) << "the kept player lets the clip loaded for this play go";
  Frames(1);
  EXPECT_EQ(Players(m).size(), 1u);
}

// Timeline in frames: the first sound starts at 0 and is stopped at 10, where the second takes
// over its player. The first one's removal, due at 30, must not cut the second, which runs to 40.
// The third starts at 30 on a new player, so at 40 it is the one left.
TEST_F(AudioManagerTest, AStoppedSoundsPlayerPlaysTheNextSoundInFullWithItsOwnSettings) {
  AudioManager* m = MakeManager();
  m->PlaySound("run", 1, false, 3, 1);
  Frames(10);
  engine::Ref<AudioSource> player = m->currentSoundSources[0];
  m->StopSound("run");
  m->PlaySound("run", 0.3f, false, 3, 0.9f);
  ASSERT_EQ(m->currentSoundSources.size(), 1u);
  EXPECT_EQ(m->currentSoundSources[0], player) << "the stopped sound's player is taken again";
  EXPECT_EQ(Players(m).size(), 1u);
  EXPECT_EQ(player->Clip()->Name(), "run");
  EXPECT_FLOAT_EQ(player->Volume(), 0.3f);
  EXPECT_FLOAT_EQ(player->Pitch(), 0.9f);
  EXPECT_TRUE(player->IsPlaying());
  EXPECT_FLOAT_EQ(player->Time(), 0.f) << "from the start of the clip";
  Frames(20);  // the first sound's timed stop was due now
  ASSERT_EQ(m->currentSoundSources.size(), 1u);
  EXPECT_TRUE(player->IsPlaying());
  m->PlaySound("run", 1, false, 3, 1);
  EXPECT_EQ(Players(m).size(), 2u) << "a sound over a playing one gets a player of its own";
  Frames(10);  // the second sound's own length
  ASSERT_EQ(m->currentSoundSources.size(), 1u);
  EXPECT_NE(m->currentSoundSources[0], player);
}

// Here the two sounds overlap on separate players, due at frames 30 and 40. Stopping by name takes
// the older; its removal at 30 must not take the other "run" in its place, which leaves at 40.
TEST_F(AudioManagerTest, StopSoundTakesTheFirstAndItsTimedRemovalFindsNothingLater) {
  AudioManager* m = MakeManager();
  m->PlaySound("run", 1, false, 3, 1);
  Frames(10);
  m->PlaySound("run", 1, false, 3, 1);
  engine::Ref<AudioSource> second = m->currentSoundSources[1];
  m->StopSound("run");
  ASSERT_EQ(m->currentSoundSources.size(), 1u);
  EXPECT_EQ(m->currentSoundSources[0], second);
  Frames(20);  // the first one's removal is due now
  EXPECT_EQ(m->currentSoundSources.size(), 1u);
  Frames(10);
  EXPECT_TRUE(m->currentSoundSources.empty());
}

TEST_F(AudioManagerTest, FirstMusicStartsSilentAndFadesInOnGameTime) {
  AudioManager* m = MakeManager();
  m->PlayMusic("Background", 0.7f, 1.f);
  ASSERT_TRUE(m->currentMusicSource);
  EXPECT_TRUE(Music(m).Loop());
  EXPECT_TRUE(Music(m).IgnoreListenerPause());
  EXPECT_FLOAT_EQ(Music(m).Volume(), 0.f);
  Frames(1);  // the clip is set on the next tween update
  ASSERT_TRUE(Music(m).Clip());
  EXPECT_EQ(Music(m).Clip()->Name(), "Background");
  EXPECT_TRUE(Music(m).IsPlaying());
  // Half of the one-second fade, so half of 0.7; the tolerance covers the frame on which the clip
  // was set.
  Frames(30);
  EXPECT_NEAR(Music(m).Volume(), 0.35f, 0.02f);
  engine::Time::SetTimeScale(0.f);
  float held = Music(m).Volume();
  Frames(30);
  EXPECT_FLOAT_EQ(Music(m).Volume(), held) << "fades stand still with game time";
  engine::Time::SetTimeScale(1.f);
  Frames(40);
  EXPECT_FLOAT_EQ(Music(m).Volume(), 0.7f);
  // Over three seconds, longer than the 2 s track, so only a looping source is still playing.
  Frames(200);
  EXPECT_TRUE(Music(m).IsPlaying()) << "the track loops";
}

TEST_F(AudioManagerTest, TheSameTrackAgainIsReleveledNotRestarted) {
  AudioManager* m = MakeManager();
  m->PlayMusic("Background", 0.7f, 0.f);
  Frames(30);
  float at = Music(m).Time();
  EXPECT_GT(at, 0.4f);
  m->PlayMusic("Background", 0.2f, 0.5f);
  EXPECT_TRUE(log.Has(spdlog::level::info, "Music already playing: Background"));
  // Halfway through a 30-frame fade from 0.7 to 0.2, which gives 0.45.
  Frames(15);
  EXPECT_NEAR(Music(m).Volume(), 0.45f, 0.02f);
  EXPECT_GT(Music(m).Time(), at) << "not restarted";
  Frames(20);
  EXPECT_FLOAT_EQ(Music(m).Volume(), 0.2f);
}

// The fade time is spent twice: 30 frames taking the old track down, then 30 bringing the new one
// up. At frame 15 the old track is at half volume, by 31 the clip has changed, and 31 frames later
// the new level is reached.
TEST_F(AudioManagerTest, AnotherTrackFadesTheOldOutWaitsThenFadesTheNewIn) {
  AudioManager* m = MakeManager();
  m->PlayMusic("Background", 1.f, 0.f);
  Frames(3);
  ASSERT_FLOAT_EQ(Music(m).Volume(), 1.f);
  m->PlayMusic("Other", 0.5f, 0.5f);
  Frames(15);
  EXPECT_EQ(Music(m).Clip()->Name(), "Background");
  EXPECT_NEAR(Music(m).Volume(), 0.5f, 0.05f);
  Frames(16);  // the real-time wait is over: same player, new clip, from silence
  EXPECT_EQ(Music(m).Clip()->Name(), "Other");
  EXPECT_TRUE(Music(m).IsPlaying());
  EXPECT_LT(Music(m).Volume(), 0.1f);
  Frames(31);
  EXPECT_FLOAT_EQ(Music(m).Volume(), 0.5f);
  EXPECT_EQ(Players(m).size(), 1u) << "one music player for every track";
}

// The track is looked up before anything is touched, so a failed request neither creates a player
// nor applies its volume: 0.6 stands, not 0.1.
TEST_F(AudioManagerTest, AMissingOrUnnamedTrackLeavesTheMusicAsItWas) {
  AudioManager* m = MakeManager();
  m->PlayMusic("Nope", 0.7f, 1.f);
  EXPECT_FALSE(m->currentMusicSource) << "no player for a track that does not exist";
  m->PlayMusic("Background", 0.6f, 0.f);
  Frames(5);
  m->PlayMusic("Nope", 0.1f, 0.f);
  m->PlayMusic("", 0.1f, 0.f);
  Frames(5);
  EXPECT_EQ(Music(m).Clip()->Name(), "Background");
  EXPECT_FLOAT_EQ(Music(m).Volume(), 0.6f);
  EXPECT_TRUE(Music(m).IsPlaying());
  EXPECT_TRUE(log.Has(spdlog::level::err, "Music 'Nope' is not exist"));
  EXPECT_TRUE(log.Has(spdlog::level::info, "Music empty or null"));
}

// Unlike the fades of PlayMusic, the switch must take effect while the time scale is 0, or the
// player would hear no change until the menu closed.
TEST_F(AudioManagerTest, SoundSwitchSilencesAndRaisesTheMusicEvenInAPausedMenu) {
  AudioManager* m = MakeManager();
  m->PlayMusic("Background", 0.7f, 0.f);
  Frames(3);
  engine::Time::SetTimeScale(0.f);  // the settings panel is open
  m->SetAudioActive(false);
  Frames(1);
  EXPECT_FLOAT_EQ(Music(m).Volume(), 0.f);
  EXPECT_TRUE(Music(m).IsPlaying()) << "silenced, not stopped";
  m->SetAudioActive(true);
  Frames(1);
  EXPECT_FLOAT_EQ(Music(m).Volume(), 1.f) << "on means full volume, whatever the track started at";
}

// At frame 20 the fade-in still has 40 frames to run. Switching off has to replace it, otherwise
// it would go on raising the volume to 0.7.
TEST_F(AudioManagerTest, SwitchingOffDuringAFadeInKeepsTheMusicSilent) {
  AudioManager* m = MakeManager();
  m->PlayMusic("Background", 0.7f, 1.f);
  Frames(20);
  ASSERT_GT(Music(m).Volume(), 0.1f);
  m->SetAudioActive(false);
  Frames(90);  // well past the end of the older fade
  EXPECT_FLOAT_EQ(Music(m).Volume(), 0.f);
}

// The switch goes off at frame 10, before the clip changes at about 30. The change still happens,
// but the fade-in that follows it must respect the switch; 90 frames go past the end of both.
TEST_F(AudioManagerTest, SwitchingOffWhileATrackChangeWaitsKeepsTheNewTrackSilent) {
  AudioManager* m = MakeManager();
  m->PlayMusic("Background", 1.f, 0.f);
  Frames(3);
  m->PlayMusic("Other", 0.7f, 0.5f);
  Frames(10);
  m->SetAudioActive(false);
  Frames(90);
  EXPECT_EQ(Music(m).Clip()->Name(), "Other");
  EXPECT_FLOAT_EQ(Music(m).Volume(), 0.f);
}

// Music requested while the switch is off does start, at zero volume, whereas a sound is dropped.
// That lets switching on bring up a track that is already running.
TEST_F(AudioManagerTest, WithTheSwitchOffMusicStartsSilent) {
  AudioManager* m = MakeManager(false);
  m->SetAudioActive(false);
  m->PlayMusic("Background", 0.7f, 1.f);
  Frames(90);
  EXPECT_TRUE(Music(m).IsPlaying());
  EXPECT_FLOAT_EQ(Music(m).Volume(), 0.f);
  m->SetAudioActive(true);
  Frames(1);
  EXPECT_FLOAT_EQ(Music(m).Volume(), 1.f);
}

TEST_F(AudioManagerTest, StopPauseResumeAndVolumeOfTheMusic) {
  AudioManager* m = MakeManager();
  m->StopMusic(1.f);
  m->PauseMusic();
  m->ResumeMusic();
  m->MusicVolume(1.f, 0.f);
  EXPECT_FALSE(m->currentMusicSource) << "no music yet: nothing happens";

  m->PlayMusic("Background", 1.f, 0.f);
  Frames(3);
  m->PauseMusic();
  EXPECT_TRUE(Music(m).IsPaused());
  float at = Music(m).Time();
  m->ResumeMusic();
  EXPECT_TRUE(Music(m).IsPlaying());
  EXPECT_FLOAT_EQ(Music(m).Time(), at);

  m->StopMusic(0.5f);
  Frames(15);
  EXPECT_NEAR(Music(m).Volume(), 0.5f, 0.05f);
  EXPECT_TRUE(Music(m).IsPlaying());
  // Frame 31 is just past the half-second fade; the source stops only when the fade has ended, not
  // when StopMusic is called.
  Frames(16);
  EXPECT_FALSE(Music(m).IsPlaying());
  EXPECT_FLOAT_EQ(Music(m).Volume(), 0.f);

  m->MusicVolume(0.8f, 0.f);  // starts a stopped track again
  Frames(1);
  EXPECT_TRUE(Music(m).IsPlaying());
  EXPECT_FLOAT_EQ(Music(m).Volume(), 0.8f);
}

// The fade-out would end, and stop the source, at frame 60 after StopMusic. The new request comes
// at frame 10 and ends its own fade at 40, so the 90 frames show that the older fade's final stop
// was cancelled too.
TEST_F(AudioManagerTest, AskingForTheTrackAgainWhileItFadesOutKeepsItPlaying) {
  AudioManager* m = MakeManager();
  m->PlayMusic("Background", 1.f, 0.f);
  Frames(3);
  m->StopMusic(1.f);
  Frames(10);
  m->PlayMusic("Background", 0.7f, 0.5f);
  Frames(90);
  EXPECT_TRUE(Music(m).IsPlaying()) << "the older fade must not stop it";
  EXPECT_FLOAT_EQ(Music(m).Volume(), 0.7f);
}

}  // namespace
