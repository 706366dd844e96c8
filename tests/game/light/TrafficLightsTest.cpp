/*
 * Steps a real traffic light in frames of 1/64 s and checks on which frame each colour change
 * lands, how long phases last, how the finger affects them and which cue sounds. The fixture puts
 * the light on one object with the event manager, an audio manager and a probe that records each
 * change with its frame number. Tests set the phase bounds, start the work, then mix Run with
 * finger notices and read the probe. The light begins red, and its first working step turns it
 * green unless a finger is down.
 */
#include "game/light/TrafficLights.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSubsystem.h"
#include "game/services/AudioManager.h"
#include "tests/engine/audio/AudioTestSupport.h"
#include "tests/game/light/LightTestSupport.h"
#include "tests/support/CaseNames.h"

using namespace testing_support;
using namespace light_test;

namespace {

// 1/64 s is exact in binary, so phase lengths in whole seconds land on exact frames.
constexpr float kFrame = 1.f / 64.f;
// Must stay the reciprocal of kFrame: 3 s is then 192 frames that add up to exactly 3.
constexpr int kPerSecond = 64;

class TrafficLightsTest : public EngineTest {
 protected:
  TrafficLightsTest() {
    engine->Add<engine::AudioSubsystem>(engine::AudioSettings{.silent = true});
    // The cue: a short tone, gone again a few frames after each change.
    const int rate = 8000;
    // 800 samples at 8000 Hz last 0.1 s, about 6.4 frames, so a green cue is over well before a
    // one-second phase ends.
    auto wav = audiotest::Wav({.sampleRate = rate}, audiotest::Sine(rate / 10, rate, 440.0));
    content.Write("Audio/Sounds/NotCaching/run.wav", std::string(wav.begin(), wav.end()));

    auto* go = engine->CreateGameObject("Level");
    go->AddComponent<EventManager>();
    audio = go->AddComponent<AudioManager>();
    audio->SetAudioActive(true);
    probe = go->AddComponent<ColorProbe>();
    light = go->AddComponent<TrafficLights>();
  }
  // Pitches of the cue players alive now, oldest first.
  std::vector<float> Cues() const {
    std::vector<float> pitches;
    for (auto& source : audio->currentSoundSources)
      if (source && source->Clip() && source->Clip()->Name() == "run") pitches.push_back(source->Pitch());
    return pitches;
  }
  void Run(int frames) { Frames(frames, kFrame); }
  // Level set-up, then the start of play.
  void Begin(int minGreen, int maxGreen, int minRed, int maxRed) {
    // No frame runs here, so the first Run step after Begin is the one that turns green.
    light->Initialize(minGreen, maxGreen, minRed, maxRed);
    light->StopWork();
    light->StartWork();
  }
  int64_t Now() const { return engine::Time::FrameCount(); }

  AudioManager* audio;
  ColorProbe* probe;
  TrafficLights* light;
};

TEST_F(TrafficLightsTest, StartsRedAndStoppedAndTheFirstWorkingStepTurnsGreen) {
  EXPECT_EQ(light->ColorType(), Color::RED);
  light->Initialize(3, 3, 2, 2);
  light->StopWork();
  Run(30);
  EXPECT_TRUE(probe->changes.empty()) << "no event announces the initial red";
  EXPECT_TRUE(Cues().empty());

  light->StartWork();
  Run(1);
  ASSERT_EQ(probe->changes.size(), 1u);
  EXPECT_EQ(probe->changes[0].color, Color::GREEN);
  EXPECT_EQ(light->ColorType(), Color::GREEN);
  EXPECT_EQ(light->RandomGreenTime(), 3.f);
  // The turning frame adds nothing to the new phase, so a length of n whole seconds ends exactly n
  // * 64 frames later.
  EXPECT_EQ(light->CurrentTime(), 0.f);
  EXPECT_EQ(Cues(), std::vector<float>{1.f}) << "one green cue at pitch 1";
}

TEST_F(TrafficLightsTest, TheRedCueIsTheSameSoundPitchedLow) {
  Begin(1, 1, 1, 1);
  // The first of these 64 frames turns green and the other 63 stay short of one second; the next
  // frame completes it.
  Run(kPerSecond);
  EXPECT_TRUE(Cues().empty()) << "the green cue has finished";
  Run(1);
  ASSERT_EQ(probe->changes.size(), 2u);
  ASSERT_EQ(probe->changes[1].color, Color::RED);
  EXPECT_EQ(Cues(), std::vector<float>{0.4f});
}

TEST_F(TrafficLightsTest, AFingerDownAtTheStartHoldsTheFirstGreenUntilRelease) {
  light->Initialize(3, 3, 2, 2);
  Finger(true);
  light->StartWork();
  Run(40);
  EXPECT_TRUE(probe->changes.empty());
  Finger(false);
  // Green follows on the next step, although the 40 held frames are far short of the 2 s red.
  Run(1);
  ASSERT_EQ(probe->changes.size(), 1u);
  EXPECT_EQ(probe->changes[0].color, Color::GREEN);
}

TEST_F(TrafficLightsTest, EqualBoundsEndEachPhaseOnTheFirstFrameThatReachesIt) {
  Begin(3, 3, 2, 2);
  Run(1);
  int64_t greenAt = Now();
  Run(3 * kPerSecond - 1);
  ASSERT_EQ(probe->changes.size(), 1u) << "green still on one frame short of 3 s";
  Run(1);
  ASSERT_EQ(probe->changes.size(), 2u);
  EXPECT_EQ(probe->changes[1].color, Color::RED);
  EXPECT_EQ(probe->changes[1].frame - greenAt, 3 * kPerSecond);

  Run(2 * kPerSecond);
  ASSERT_EQ(probe->changes.size(), 3u);
  EXPECT_EQ(probe->changes[2].color, Color::GREEN);
  EXPECT_EQ(probe->changes[2].frame - probe->changes[1].frame, 2 * kPerSecond);
  Run(3 * kPerSecond);
  ASSERT_EQ(probe->changes.size(), 4u);
  EXPECT_EQ(probe->changes[3].frame - probe->changes[2].frame, 3 * kPerSecond);
}

// Reads the length drawn for each phase as it begins.
struct LengthRecorder : engine::Component {
  ENGINE_COMPONENT(LengthRecorder)
  TrafficLights* light = nullptr;
  std::vector<float> lengths;
  // OnColorChanged is shared by the whole class and outlives this component, so each Add needs the
  // matching Remove.
  void OnEnable() override { TrafficLights::OnColorChanged.Add(this, &LengthRecorder::OnColor); }
  void OnDisable() override { TrafficLights::OnColorChanged.Remove(this, &LengthRecorder::OnColor); }
  // Reads the length inside the change event, so the light must have drawn it before raising the
  // event.
  void OnColor(Color c) { lengths.push_back(c == Color::GREEN ? light->RandomGreenTime() : light->RandomRedTime()); }
};

TEST_F(TrafficLightsTest, EveryPhaseLengthIsDrawnWithinItsBoundsAndIsKept) {
  Begin(1, 4, 2, 3);
  auto* rec = engine->CreateGameObject("Recorder")->AddComponent<LengthRecorder>();
  rec->light = light;
  const std::vector<float>& lengths = rec->lengths;

  Run(120 * kPerSecond);
  // The longest cycle is 4 + 3 = 7 s, so 120 s hold at least 17 cycles, or 34 changes.
  ASSERT_GE(probe->changes.size(), 30u);
  ASSERT_EQ(lengths.size(), probe->changes.size());
  bool sawDifferentGreens = false;
  for (size_t i = 0; i < probe->changes.size(); ++i) {
    bool green = probe->changes[i].color == Color::GREEN;
    EXPECT_EQ(green, i % 2 == 0) << "colours alternate, green first";
    EXPECT_GE(lengths[i], green ? 1.f : 2.f);
    EXPECT_LE(lengths[i], green ? 4.f : 3.f);
    if (i >= 2 && green && lengths[i] != lengths[i - 2]) sawDifferentGreens = true;
    if (i + 1 < probe->changes.size()) {
      // The phase ends on the first frame at which its drawn length has passed.
      int64_t frames = probe->changes[i + 1].frame - probe->changes[i].frame;
      // A drawn length of 3 s gives 192 frames: 192 / 64 = 3 is enough, and 191 / 64 = 2.98 is
      // not. The 1e-4 leaves room for rounding.
      EXPECT_GE(frames * kFrame, lengths[i] - 1e-4f);
      EXPECT_LT((frames - 1) * kFrame, lengths[i]);
    }
  }
  EXPECT_TRUE(sawDifferentGreens);
}

// Green max 5 and red 2 s long; the finger goes down as red begins and is lifted
// after `heldSeconds` of red. Every crowd member raises the notice, so it may arrive
// several times.
struct HeldRed {
  const char* name;
  int heldSeconds;
  int raises;
  // Counted from the release: 1 is the very next step, 2 * kPerSecond a complete red of 128
  // frames.
  int framesToGreenAfterRelease;
};

class TrafficLightsHeldRedTest : public TrafficLightsTest, public ::testing::WithParamInterface<HeldRed> {};

TEST_P(TrafficLightsHeldRedTest, RedLastsWhileHeldAndTheReleaseRuleDecidesWhatFollows) {
  const HeldRed row = GetParam();
  Begin(5, 5, 2, 2);
  Run(1);
  Run(5 * kPerSecond);
  ASSERT_EQ(probe->changes.size(), 2u);
  ASSERT_EQ(probe->changes[1].color, Color::RED);

  Finger(true, row.raises);
  Run(row.heldSeconds * kPerSecond);
  EXPECT_EQ(probe->changes.size(), 2u) << "red cannot end while the finger is down";
  EXPECT_EQ(light->ColorType(), Color::RED);

  Finger(false, row.raises);
  int64_t releasedAfter = Now();
  // With an expected 1 this runs no frames, and the check below then shows that the release itself
  // changed nothing.
  Run(row.framesToGreenAfterRelease - 1);
  EXPECT_EQ(probe->changes.size(), 2u);
  Run(1);
  ASSERT_EQ(probe->changes.size(), 3u);
  EXPECT_EQ(probe->changes[2].color, Color::GREEN);
  EXPECT_EQ(probe->changes[2].frame - releasedAfter, row.framesToGreenAfterRelease);
}

using testing_support::PrintTo;

// The held times lie on either side of the 5 s green maximum: after 3 s green follows at once,
// after 6 s a whole new red comes first. Ten raises must give the same result as one, so repeated
// notices may not add up or restart anything.
INSTANTIATE_TEST_SUITE_P(Release, TrafficLightsHeldRedTest,
                         ::testing::Values(HeldRed{"ThreeSecondsGreenNextFrame", 3, 1, 1},
                                           HeldRed{"SixSecondsRedStartsOver", 6, 1, 2 * kPerSecond},
                                           HeldRed{"ThreeSecondsFromTenMembers", 3, 10, 1},
                                           HeldRed{"SixSecondsFromTenMembers", 6, 10, 2 * kPerSecond}),
                         [](const ::testing::TestParamInfo<HeldRed>& info) { return info.param.name; });

TEST_F(TrafficLightsTest, AReleaseDuringGreenNeverShortensOrLengthensIt) {
  Begin(4, 4, 2, 2);
  Run(1);
  Finger(true);
  Run(2 * kPerSecond);
  Finger(false);
  Run(2 * kPerSecond);
  ASSERT_EQ(probe->changes.size(), 2u);
  EXPECT_EQ(probe->changes[1].color, Color::RED);
  EXPECT_EQ(probe->changes[1].frame - probe->changes[0].frame, 4 * kPerSecond);
}

TEST_F(TrafficLightsTest, StopAndStartMidPhaseResumesWithTheElapsedTime) {
  Begin(4, 4, 2, 2);
  Run(1);
  Run(1 * kPerSecond);
  light->StopWork();
  float elapsed = light->CurrentTime();
  EXPECT_FLOAT_EQ(elapsed, 1.f);
  // Longer than the 3 s left of green, so a light that kept counting would have turned red.
  Run(10 * kPerSecond);
  EXPECT_EQ(light->CurrentTime(), elapsed);
  EXPECT_EQ(probe->changes.size(), 1u);
  EXPECT_EQ(light->ColorType(), Color::GREEN);

  light->StartWork();
  Run(3 * kPerSecond - 1);
  EXPECT_EQ(probe->changes.size(), 1u);
  Run(1);
  ASSERT_EQ(probe->changes.size(), 2u);
  EXPECT_EQ(probe->changes[1].color, Color::RED);
}

TEST_F(TrafficLightsTest, AFrozenClockFreezesTheLight) {
  Begin(1, 1, 1, 1);
  Run(1);
  ASSERT_EQ(probe->changes.size(), 1u);
  engine::Time::SetTimeScale(0);
  Run(20 * kPerSecond);
  EXPECT_EQ(probe->changes.size(), 1u);
  EXPECT_EQ(Cues().size(), 1u) << "only the green cue from before the pause";
  EXPECT_EQ(light->CurrentTime(), 0.f);
  EXPECT_TRUE(light->IsWorking()) << "a pause does not touch the work flag";
  engine::Time::SetTimeScale(1);
  // Elapsed time stood at 0 through the pause, so green still needs its full 64 frames.
  Run(kPerSecond);
  EXPECT_EQ(probe->changes.size(), 2u);
}

TEST_F(TrafficLightsTest, AFingerNoticeWithoutItsValueChangesNothing) {
  Begin(1, 1, 1, 1);
  Finger(true);
  // Had either notice been read as a release, the light would have turned green on the next step.
  EventManager::TriggerEvent(CustomEventType::OnFingerOnScreen);
  EventManager::TriggerEvent(CustomEventType::OnFingerOnScreen, EventPayload{{"fingerOnScreen", 0}});
  Run(kPerSecond);
  EXPECT_TRUE(probe->changes.empty()) << "the finger is still down";
}

TEST_F(TrafficLightsTest, ADisabledLightNoLongerHearsTheFinger) {
  Begin(1, 1, 1, 1);
  light->SetEnabled(false);
  Finger(true);
  // Had the press been heard, the starting red would be held and no change would come. Begin's
  // StartWork still applies, so the light needs no second start after being enabled again.
  light->SetEnabled(true);
  Run(1);
  EXPECT_EQ(probe->changes.size(), 1u) << "the press came while it was not listening";
}

}  // namespace
