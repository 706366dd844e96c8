/*
 * Tests playback rules on the silent backend, where time moves only when the test calls
 * AudioSystem::Update. CreatePlayer gives a player tied to its system; Play, Pause and Stop change
 * its state at once, and later updates advance its time by the step times the pitch until the clip
 * ends. The system's listener pause is a second hold on top of the player's own pause. End-of-clip
 * checks look one frame before and one frame after the computed end, since sums of 1/60 in
 * floating point may land on either side of it.
 */
#include "engine/audio/AudioPlayer.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "tests/engine/audio/AudioTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using engine::AudioClip;
using engine::AudioPlayer;
using engine::AudioSystem;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The silent backend, as in headless runs, with a one-second clip.
class SilentAudio : public ::testing::Test {
 protected:
  // Steps the simulated clock without waiting, so ten seconds of playback cost only 600 calls.
  void Frames(int count) {
    for (int i = 0; i < count; ++i) system.Update(kFrame);
  }
  std::unique_ptr<AudioPlayer> PlayerWith(std::shared_ptr<const AudioClip> c) {
    auto player = system.CreatePlayer();
    player->SetClip(std::move(c));
    return player;
  }

  AudioSystem system{engine::AudioSettings{.silent = true}};
  // 1000 mono frames at 1000 Hz: one second, or 60 frames of the loop at pitch 1.
  std::shared_ptr<const AudioClip> clip =
      AudioClip::FromSamples("one-second", 1, 1000, std::vector<std::int16_t>(1000));
};

TEST_F(SilentAudio, OpensNoDevice) {
  EXPECT_TRUE(system.IsSilent());
  EXPECT_EQ(system.DeviceName(), "");
}

// A clip of length L at pitch p ends L / p seconds after Play: playing one frame
// before that, stopped and rewound one frame after.
TEST_F(SilentAudio, ClipEndsAfterLengthOverPitch) {
  struct Case {
    float pitch;
    int frames;  // 60 * L / p
  };
  for (Case c : {Case{1.0f, 60}, Case{0.4f, 150}, Case{2.0f, 30}}) {
    SCOPED_TRACE("pitch " + std::to_string(c.pitch));
    auto player = PlayerWith(clip);
    player->SetPitch(c.pitch);
    player->Play();
    Frames(c.frames - 1);
    EXPECT_TRUE(player->IsPlaying());
    // Time is counted in clip seconds, not real ones: at pitch 0.4, 149 frames are 2.483 s of
    // playing but only 0.993 s of clip.
    EXPECT_NEAR(player->Time(), (c.frames - 1) * kFrame * c.pitch, 1e-4);
    Frames(2);
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_FALSE(player->IsPaused());
    // A clip that ends by itself leaves the player as Stop would: not playing, not paused and back
    // at zero.
    EXPECT_EQ(player->Time(), 0.0f);
  }
}

TEST_F(SilentAudio, LoopingClipWrapsAndNeverEnds) {
  auto player = PlayerWith(clip);
  player->SetLoop(true);
  player->SetPitch(0.4f);
  player->Play();
  Frames(60 * 10);  // 10 s at 0.4 is four clip-seconds
  EXPECT_TRUE(player->IsPlaying());
  EXPECT_NEAR(player->Time(), 0.0f, 1e-3);
  Frames(60);
  // One more second at pitch 0.4 moves 0.4 into the clip, so wrapping has not upset the rate.
  EXPECT_NEAR(player->Time(), 0.4f, 1e-3);
}

TEST_F(SilentAudio, PauseHoldsThePlaceAndUnPauseGoesOn) {
  auto player = PlayerWith(clip);
  player->Play();
  Frames(30);
  player->Pause();
  EXPECT_FALSE(player->IsPlaying());
  EXPECT_TRUE(player->IsPaused());
  // Ten clip lengths go by, so even a slow leak of time through the pause would show.
  Frames(600);
  EXPECT_NEAR(player->Time(), 0.5f, 1e-4);
  player->UnPause();
  EXPECT_TRUE(player->IsPlaying());
  // 30 frames before the pause and 29 after make 59 of 60; the next two pass the end.
  Frames(29);
  EXPECT_TRUE(player->IsPlaying());
  Frames(2);
  EXPECT_FALSE(player->IsPlaying());
}

TEST_F(SilentAudio, PlayResumesAPausedPlayerAndRestartsAPlayingOne) {
  auto player = PlayerWith(clip);
  player->Play();
  Frames(30);
  player->Pause();
  // Play has two meanings: on a paused player it goes on from 0.5, and on one already playing, as
  // in the second call, it starts again from zero.
  player->Play();
  EXPECT_NEAR(player->Time(), 0.5f, 1e-4);
  player->Play();
  EXPECT_EQ(player->Time(), 0.0f);
  EXPECT_TRUE(player->IsPlaying());
}

TEST_F(SilentAudio, UnPauseAndPauseDoNothingToAStoppedPlayer) {
  auto player = PlayerWith(clip);
  player->UnPause();
  EXPECT_FALSE(player->IsPlaying());
  player->Pause();
  // A stopped player must not become paused, or a later Play would count as a resume.
  EXPECT_FALSE(player->IsPaused());
}

TEST_F(SilentAudio, StopRewindsAndTheNextPlayLastsTheWholeClip) {
  auto player = PlayerWith(clip);
  player->Play();
  Frames(45);
  player->Stop();
  EXPECT_FALSE(player->IsPlaying());
  EXPECT_EQ(player->Time(), 0.0f);
  Frames(10);
  EXPECT_EQ(player->Time(), 0.0f);
  player->Play();
  // All 60 frames are due again; the 45 played before Stop must not shorten this run.
  Frames(59);
  EXPECT_TRUE(player->IsPlaying());
  Frames(2);
  EXPECT_FALSE(player->IsPlaying());
}

TEST_F(SilentAudio, PlayStartsFromASetTime) {
  auto player = PlayerWith(clip);
  player->SetTime(0.75f);
  player->Play();
  // From 0.75 there is 0.25 s left, which is 15 frames: still playing after 14, finished after 16.
  Frames(14);
  EXPECT_TRUE(player->IsPlaying());
  Frames(2);
  EXPECT_FALSE(player->IsPlaying());
  player->SetTime(5.0f);  // past the end: clamped inside the clip
  EXPECT_LT(player->Time(), 1.0f);
}

TEST_F(SilentAudio, ChangingTheClipStops) {
  auto player = PlayerWith(clip);
  player->Play();
  Frames(10);
  player->SetClip(AudioClip::FromSamples("other", 1, 1000, std::vector<std::int16_t>(500)));
  EXPECT_FALSE(player->IsPlaying());
  EXPECT_EQ(player->Clip()->Name(), "other");
  player->Play();
  // The new clip has 500 frames at 1000 Hz, so it ends after 30 updates, and 31 are enough.
  Frames(31);
  EXPECT_FALSE(player->IsPlaying());
}

TEST_F(SilentAudio, ListenerPauseHoldsAllButThePlayersThatIgnoreIt) {
  auto sound = PlayerWith(clip);
  auto music = PlayerWith(clip);
  music->SetIgnoreListenerPause(true);
  sound->Play();
  music->Play();
  Frames(30);
  system.SetListenerPaused(true);
  // The music has 30 frames left and finishes well within these 120, while the sound must not move
  // at all.
  Frames(120);
  // Held, the sound still counts as playing, and keeps its place.
  EXPECT_TRUE(sound->IsPlaying());
  // IsPaused reports the player's own pause only, so a listener pause does not show here.
  EXPECT_FALSE(sound->IsPaused());
  EXPECT_NEAR(sound->Time(), 0.5f, 1e-4);
  EXPECT_FALSE(music->IsPlaying()) << "the music ran on and finished";

  auto late = PlayerWith(clip);
  late->Play();  // started under the pause: waits for the listener
  Frames(60);
  EXPECT_EQ(late->Time(), 0.0f);

  system.SetListenerPaused(false);
  // The sound had 30 frames left when it was held: 29 keep it playing and two more end it. The
  // late player has run for the same 31 frames from its start.
  Frames(29);
  EXPECT_TRUE(sound->IsPlaying());
  Frames(2);
  EXPECT_FALSE(sound->IsPlaying());
  EXPECT_TRUE(late->IsPlaying());
  EXPECT_NEAR(late->Time(), 31 * kFrame, 1e-4);
}

TEST_F(SilentAudio, PausingAndUnpausingUnderTheListenerPauseKeepsThePlayerHeld) {
  auto sound = PlayerWith(clip);
  sound->Play();
  Frames(30);
  system.SetListenerPaused(true);
  // The two holds are independent: UnPause lifts the player's own pause but must not start it
  // while the listener is still paused.
  sound->Pause();
  sound->UnPause();
  Frames(60);
  EXPECT_NEAR(sound->Time(), 0.5f, 1e-4);
  sound->SetIgnoreListenerPause(true);  // released at once
  Frames(15);
  // 15 frames add 0.25 s to the held 0.5, with no catching up for the time spent waiting.
  EXPECT_NEAR(sound->Time(), 0.75f, 1e-4);
}

TEST_F(SilentAudio, MuteSilencesButTimeRuns) {
  auto player = PlayerWith(clip);
  player->SetMute(true);
  player->Play();
  // One frame more than the clip lasts, so a muted player that stood still would be caught here.
  Frames(61);
  EXPECT_TRUE(player->IsMuted());
  EXPECT_FALSE(player->IsPlaying());
}

TEST_F(SilentAudio, RejectsPitchesAndVolumesItCannotPlay) {
  auto player = PlayerWith(clip);
  player->SetPitch(0.4f);
  audiotest::LogCapture log;
  // Length over pitch gives no usable end time for these values, so each is refused with the
  // earlier 0.4 kept, not clamped to some limit.
  for (float bad : {0.0f, -1.0f, NAN, INFINITY}) player->SetPitch(bad);
  EXPECT_FLOAT_EQ(player->Pitch(), 0.4f);
  EXPECT_TRUE(log.Has(spdlog::level::warn, "pitch"));
  player->SetVolume(1.5f);
  EXPECT_FLOAT_EQ(player->Volume(), 1.0f);
  player->SetVolume(-0.5f);
  EXPECT_FLOAT_EQ(player->Volume(), 0.0f);
  // Volumes are clamped instead, but NaN compares false with both limits and would slip through a
  // plain clamp.
  player->SetVolume(NAN);
  EXPECT_FLOAT_EQ(player->Volume(), 0.0f);
  system.SetMasterVolume(2.0f);
  EXPECT_FLOAT_EQ(system.MasterVolume(), 1.0f);
}

TEST_F(SilentAudio, PlayWithoutAClipDoesNothing) {
  auto player = system.CreatePlayer();
  player->Play();
  EXPECT_FALSE(player->IsPlaying());
}

TEST_F(SilentAudio, PlayersRegisterAndLeave) {
  auto a = system.CreatePlayer();
  {
    // Destroying the player at the end of the block is what takes it off the system's count; there
    // is no separate call for it.
    auto b = system.CreatePlayer();
    EXPECT_EQ(system.PlayerCount(), 2u);
  }
  EXPECT_EQ(system.PlayerCount(), 1u);
}

TEST(SilentAudioLifetime, APlayerOutlivingItsSystemStaysUsable) {
  auto clip = AudioClip::FromSamples("c", 1, 1000, std::vector<std::int16_t>(1000));
  std::unique_ptr<AudioPlayer> player;
  {
    // The system dies at the end of this block while the player lives on. The player must keep its
    // state and place, and the calls below must not reach into the destroyed system.
    AudioSystem system{engine::AudioSettings{.silent = true}};
    player = system.CreatePlayer();
    player->SetClip(clip);
    player->Play();
    system.Update(0.25f);
  }
  EXPECT_TRUE(player->IsPlaying());
  EXPECT_NEAR(player->Time(), 0.25f, 1e-5);
  player->Pause();
  player->Stop();
  EXPECT_FALSE(player->IsPlaying());
}

TEST(SilentAudioLifetime, LogsOnceThatSoundIsOff) {
  // The capture comes before the system so that a line logged during construction is counted
  // together with one from Update.
  audiotest::LogCapture log;
  AudioSystem system{engine::AudioSettings{.silent = true}};
  system.Update(kFrame);
  auto lines = log.Lines(spdlog::level::info);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("sound is off"), std::string::npos);
}

}  // namespace
