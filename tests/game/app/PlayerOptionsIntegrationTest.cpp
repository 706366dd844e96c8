// Each of the player's options, on, while a level of the game's own content is played
// headless from the start-up scene: by the bot, or by a scripted hand where the
// option changes what a hand does.
#include <gtest/gtest.h>

#include <SDL2/SDL_events.h>

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiSystem.h"
#include "game/app/Autoplay.h"
#include "game/core/EventManager.h"
#include "game/core/PlayersController.h"
#include "game/crowd/PlayerMovement.h"
#include "game/light/TrafficLights.h"
#include "game/services/AudioManager.h"
#include "game/services/PlayerOptions.h"
#include "tests/game/app/GameContentFixture.h"

namespace {

using TrafficLights = UI::Traffic::TrafficLights;
constexpr float kTick = 1.f / 60.f;
// 7200 ticks are two minutes of game time. A level that never ends leaves the result empty, so a
// test that expects "win" or "done" fails instead of hanging.
constexpr int kMaxTicks = 60 * 120;

// Holds the whole run of a level. The event observer sets `playing` and `result`, the light's two
// events are logged with their tick, and Play drives the frames until `result` is no longer empty.
// A test stores its options first, then plays, then checks what was gathered.
class PlayerOptionsIntegration : public game_testing::GameContentTest {
 protected:
  PlayerOptionsIntegration() {
    // The store is shared by the whole process, so it is emptied here and again in the destructor.
    // Otherwise an option set by one test would still be on in the next.
    engine::PreferenceStore::Shared() = engine::PreferenceStore();  // in memory, empty
    engine->SetDataPath(content.Path());
    engine->Rng().Seed(3);
    EventManager::SetObserver([this](CustomEventType type, const EventPayload* payload) {
      // There is no bot before Play makes one, nor in scripted runs, so events raised then reach
      // only the flags below.
      if (bot) bot->Notice(type, payload);
      if (type == CustomEventType::OnWin) result = "win";
      if (type == CustomEventType::OnLose) result = "lose";
      if (type == CustomEventType::OnGameplayStart) playing = true;
    });
    // These events are static and outlive the fixture. Each Add needs its matching Remove in the
    // destructor, or a later light would call into a destroyed test.
    TrafficLights::OnColorChanged.Add(this, &PlayerOptionsIntegration::ColorChanged);
    TrafficLights::OnRedWarning.Add(this, &PlayerOptionsIntegration::Warned);
  }
  ~PlayerOptionsIntegration() override {
    TrafficLights::OnColorChanged.Remove(this, &PlayerOptionsIntegration::ColorChanged);
    TrafficLights::OnRedWarning.Remove(this, &PlayerOptionsIntegration::Warned);
    engine::PreferenceStore::Shared() = engine::PreferenceStore();
  }

  // From the start-up scene until the level's result, with the options already stored.
  // `hand` runs after every tick once play has started (when there is no bot).
  void Play(std::function<void()> hand = nullptr, bool withBot = true) {
    // The build settings come first because the scene is then loaded by its index. The options are
    // applied after the scene is loaded and before the first tick, so the whole run is played
    // under them.
    engine->Scenes().LoadBuildSettings();
    engine->Scenes().LoadSceneNow(0);
    PlayerOptions::Apply(*engine);
    if (withBot) bot = std::make_unique<Autoplay>(input, Autoplay::Mode::Win, 3, Autoplay::EyesOn(*engine));
    for (int i = 0; i < kMaxTicks && result.empty(); ++i) {
      // The frame runs before the counter goes up, so an event raised in the first frame is logged
      // at tick 0, while `hand` and `each` see tick 1 after it. Light changes and warnings are
      // both logged inside the frame, so the distance between them is exact.
      Frames(1, kTick);
      ++tick;
      if (bot) bot->EndFrame(kTick);
      // Without a bot nobody else would leave the start screen, so the taps go on until the
      // gameplay event has come.
      if (!bot && !playing) StartTap();
      if (playing && hand) hand();
      if (each) each();
    }
  }
  // A scripted hand: each step at its tick of play, and the run over ("done") at the
  // last. Green lasts at least a few seconds at the start of the first level.
  void PlayScript(const std::map<int, std::function<void()>>& steps) {
    // Counts ticks of play, not of the whole run, so a script does not depend on how long the
    // start screen took. The first call of the hand is tick 1.
    int t = 0;
    Play(
        [&] {
          if (auto step = steps.find(++t); step != steps.end()) step->second();
          // The map is sorted by tick, so its last key is the end of the script. If the level is
          // won or lost before that, the loop stops with "win" or "lose" and the check for "done"
          // fails.
          if (t == steps.rbegin()->first) result = "done";
        },
        false);
  }
  // The start screen takes a tap once the panel's first close let the level go.
  void StartTap() {
    // Press and release fall on neighbouring ticks, such as 20 and 21, then 40 and 41, so a frame
    // runs while the pointer is down. Repeating the tap covers the time in which the start screen
    // does not take one yet.
    if (tick % 20 == 0) input.PressPointer(engine::PointerSource::Mouse, {270.f, 480.f});
    if (tick % 20 == 1) input.ReleasePointer(engine::PointerSource::Mouse, {270.f, 480.f});
  }
  // Also false while no light exists, so callers cannot tell that from a light of another colour.
  bool Red() const {
    auto* light = engine->FindObjectOfType<TrafficLights>();
    return light && light->ColorType() == TrafficLights::ActiveColor::RED;
  }
  int Crowd() const {
    auto* players = PlayersController::Instance();
    return players ? static_cast<int>(players->GlobalPlayers.size()) : 0;
  }
  // The largest z of the members still alive, since a reference in the list may be empty. With no
  // crowd it stays at -1e9, below any real position.
  float CrowdFront() const {
    float front = -1e9f;
    if (auto* players = PlayersController::Instance())
      for (auto& member : players->GlobalPlayers)
        if (auto* m = member.Get()) front = std::max(front, m->transform().Position().z);
    return front;
  }
  void ColorChanged(TrafficLights::ActiveColor color) { changes.push_back({tick, color}); }
  void Warned() { warnings.push_back(tick); }

  std::unique_ptr<Autoplay> bot;
  std::function<void()> each;  // after every tick
  // Empty while the run goes on; any text in it ends the loop in Play.
  std::string result;
  bool playing = false;
  int tick = 0;
  // The tick and colour of each change, in the order they came.
  std::vector<std::pair<int, TrafficLights::ActiveColor>> changes;
  std::vector<int> warnings;
};

TEST_F(PlayerOptionsIntegration, VolumesScaleTheMusicAndEverySound) {
  PlayerOptions::SetMusicVolume(40);
  PlayerOptions::SetSoundVolume(25);
  float loudestSound = 0.f;
  // A source may be gone by the end of the level, so the peak is gathered on every tick. The
  // manager is looked up anew each time because it may not exist in the first ones.
  each = [&] {
    if (AudioManager* audio = AudioManager::Instance())
      for (auto& player : audio->currentSoundSources)
        if (auto* p = player.Get()) loudestSound = std::max(loudestSound, p->Volume());
  };
  Play();
  EXPECT_EQ(result, "win");
  AudioManager* audio = AudioManager::Instance();
  ASSERT_NE(audio, nullptr);
  ASSERT_TRUE(audio->currentMusicSource);
  // "Background" plays at 0.7; the player hears 40 % of it.
  EXPECT_NEAR(audio->currentMusicSource->Volume(), 0.7f * 0.4f, 1e-4f);
  // The loudest sounds are asked for at 1 (the win's fanfare, the buttons).
  EXPECT_GT(loudestSound, 0.f);
  // A sound asked for at 1 comes out at 0.25 with the volume at 25, so an unscaled one would break
  // this bound.
  EXPECT_LE(loudestSound, 0.25f + 1e-4f);
  // A change while the music plays is heard at once.
  PlayerOptions::SetMusicVolume(100);
  // Nothing is applied and no frame is run in between: setting the option must itself reach the
  // playing source.
  EXPECT_NEAR(audio->currentMusicSource->Volume(), 0.7f, 1e-4f);
}

TEST_F(PlayerOptionsIntegration, ToggleToRunRunsBetweenTwoPressesWithNothingHeld) {
  PlayerOptions::SetToggleToRun(true);
  int runningUnheld = 0;
  int taps = 0;
  int since = 0;
  bool running = false;
  bool redSeen = false;
  // A hand that only ever taps: one tap to run on green, one to stop soon after red
  // (or after three seconds, as a careful player would).
  auto tap = [&] {
    // Both halves of the tap come in the same tick, so the mouse is already up when the next frame
    // starts. Only a remembered press can keep the crowd running.
    input.PressPointer(engine::PointerSource::Mouse, {270.f, 700.f});
    input.ReleasePointer(engine::PointerSource::Mouse, {270.f, 700.f});
    running = !running;
    since = 0;
    ++taps;
  };
  Play(
      [&] {
        ++since;
        // Counts the ticks in which the game sees a held pointer although the mouse button is up,
        // which is the toggled state itself.
        if (engine::Input::PointerHeld() && !input.State().IsHeldBy(engine::PointerSource::Mouse)) ++runningUnheld;
        const bool red = Red();
        redSeen |= red;
        // `since` counts from the last tap, not from the change of light. A run 50 ticks old is
        // stopped in the very tick red is seen, while one begun 3 ticks before waits until the
        // count passes 5. On green it is stopped at tick 181, about three seconds.
        if (!running && !red && since > 20)
          tap();
        else if (running && (red ? since > 5 : since > 180))
          tap();
      },
      false);
  EXPECT_EQ(result, "win");
  EXPECT_GT(Crowd(), 0);
  EXPECT_TRUE(redSeen);
  // Four taps are two full runs, each started and stopped.
  EXPECT_GE(taps, 4);
  EXPECT_GT(runningUnheld, 60) << "the crowd ran while no button was held";
}

TEST_F(PlayerOptionsIntegration, ARemappedRunKeyRunsAndSpaceNoLongerDoes) {
  ASSERT_TRUE(PlayerOptions::SetRunKey(engine::Key::W));
  // Refused keys must also leave the stored choice alone: the script below still runs with W.
  EXPECT_FALSE(PlayerOptions::SetRunKey(engine::Key::Escape));
  EXPECT_FALSE(PlayerOptions::SetRunKey(engine::Key::F5));
  float startFront = 0, afterSpace = 0, afterW = 0;
  // Space is down for 60 ticks and the front is read 10 ticks after its release; W is then down
  // for 60 ticks and read 40 ticks after. Each reading is compared with the one before its key
  // went down.
  PlayScript({{30,
               [&] {
                 startFront = CrowdFront();
                 input.PressKey(engine::Key::Space);
               }},
              {90, [&] { input.ReleaseKey(engine::Key::Space); }},
              {100,
               [&] {
                 afterSpace = CrowdFront();
                 input.PressKey(engine::Key::W);
               }},
              {160, [&] { input.ReleaseKey(engine::Key::W); }},
              {200, [&] { afterW = CrowdFront(); }}});
  EXPECT_EQ(result, "done");
  // Exact equality is meant: a crowd that never started has not moved at all.
  EXPECT_FLOAT_EQ(afterSpace, startFront) << "Space is not the run key any more";
  EXPECT_GT(afterW, startFront + 0.5f);
}

TEST_F(PlayerOptionsIntegration, ARemappedRunButtonRunsAndSouthNoLongerDoesButTheTriggerStill) {
  ASSERT_TRUE(PlayerOptions::SetRunButton(engine::GamepadButton::West));
  EXPECT_FALSE(PlayerOptions::SetRunButton(engine::GamepadButton::Start));
  // Feeds raw SDL events, so the mapping from SDL's buttons to the engine's is tested too. SDL's A
  // is the south button and its X the west one.
  auto pad = [&](Uint8 button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.button = button;
    input.FeedSdlEvent(e);
  };
  auto trigger = [&](Sint16 value) {
    SDL_Event e{};
    // The trigger is an axis and not a button: 30000 of at most 32767 is nearly a full pull, and 0
    // lets go.
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
    e.caxis.value = value;
    input.FeedSdlEvent(e);
  };
  float startFront = 0, afterSouth = 0, afterWest = 0, afterTrigger = 0;
  // Three holds in turn, south, west and the trigger, with a gap of 10 to 20 ticks after each
  // release before the front is read. The reading after one hold is the starting point of the
  // next.
  PlayScript({{20,
               [&] {
                 startFront = CrowdFront();
                 pad(SDL_CONTROLLER_BUTTON_A, true);
               }},
              {60, [&] { pad(SDL_CONTROLLER_BUTTON_A, false); }},
              {70,
               [&] {
                 afterSouth = CrowdFront();
                 pad(SDL_CONTROLLER_BUTTON_X, true);
               }},
              {130, [&] { pad(SDL_CONTROLLER_BUTTON_X, false); }},
              {150,
               [&] {
                 afterWest = CrowdFront();
                 trigger(30000);
               }},
              {210, [&] { trigger(0); }},
              {230, [&] { afterTrigger = CrowdFront(); }}});
  EXPECT_EQ(result, "done");
  EXPECT_FLOAT_EQ(afterSouth, startFront) << "south is not the run button any more";
  EXPECT_GT(afterWest, startFront + 0.5f);
  EXPECT_GT(afterTrigger, afterWest + 0.5f) << "the right trigger runs whatever the run button is";
}

TEST_F(PlayerOptionsIntegration, ReduceMotionKeepsTheEdgeDarkAndTheLampsCalm) {
  PlayerOptions::SetReduceMotion(true);
  bool edgeLit = false;
  float biggestLamp = 0.f;
  each = [&] {
    // Find returns only active objects, so a lamp that is off comes back null and is skipped.
    // Looking again on each tick catches whichever lamp is lit.
    for (engine::GameObject* go : {engine->Find("Border"), engine->Find("Red"), engine->Find("Green")}) {
      if (!go) continue;
      if (go->Name() == "Border") {
        if (auto* image = go->GetComponent<engine::ui::Image>(); image && image->Enabled()) edgeLit = true;
      } else if (go->ActiveInHierarchy()) {
        biggestLamp = std::max(biggestLamp, go->transform().LocalScale().x);
      }
    }
  };
  Play();
  EXPECT_EQ(result, "win");
  // At least two changes of the light, so there were moments at which the edge and the lamps could
  // have flashed.
  EXPECT_GT(changes.size(), 1u);
  EXPECT_FALSE(edgeLit) << "no red flash at the screen's edge";
  EXPECT_GT(biggestLamp, 0.f);
  EXPECT_LT(biggestLamp, 1.1f) << "a gentle swell, not the flash to 1.3";
}

TEST_F(PlayerOptionsIntegration, RedWarningComesBeforeEveryRedThatEndsAGreen) {
  PlayerOptions::SetRedWarning(true);
  std::vector<int> warningSounds;
  bool greenLampBlinked = false;
  engine::Ref<engine::GameObject> green;  // found while lit: Find sees only active objects
  each = [&] {
    // The reference is kept after the first find, because a lamp switched off by the blink could
    // not be found again in just the ticks that matter.
    if (!green) green.Reset(engine->Find("Green"));
    // One warning sound stays in the list for several ticks. It is noted again only when the last
    // note is more than 30 ticks old, so a single playing is not counted on each tick.
    if (AudioManager* audio = AudioManager::Instance())
      for (auto& player : audio->currentSoundSources)
        if (auto* p = player.Get(); p && p->Clip() && p->Clip()->Name() == "warning" &&
                                    (warningSounds.empty() || warningSounds.back() < tick - 30))
          warningSounds.push_back(tick);
    // Once a first warning has come, a green lamp that is off while the light is not red counts as
    // a blink.
    if (!warnings.empty() && !Red())
      if (green && !green->ActiveSelf()) greenLampBlinked = true;
  };
  Play();
  EXPECT_EQ(result, "win");
  int reds = 0;
  for (auto [at, color] : changes) {
    if (color != TrafficLights::ActiveColor::RED) continue;
    ++reds;
    // A warning 0.6 s (36 ticks) before, give or take a tick.
    const bool warned =
        std::any_of(warnings.begin(), warnings.end(), [at](int w) { return at - w >= 35 && at - w <= 37; });
    // A red at tick 300 passes with a warning at tick 263, 264 or 265.
    EXPECT_TRUE(warned) << "red at tick " << at;
  }
  EXPECT_GT(reds, 0);
  // One for each red; one more when the level ended in the last moments of a green.
  EXPECT_GE(static_cast<int>(warnings.size()), reds);
  EXPECT_LE(static_cast<int>(warnings.size()), reds + 1);
  EXPECT_FALSE(warningSounds.empty());
  EXPECT_TRUE(greenLampBlinked);
}

TEST_F(PlayerOptionsIntegration, WithoutTheOptionsTheLevelPlaysAsDesigned) {
  Play();
  EXPECT_EQ(result, "win");
  // The counterpart of the tests above: with an empty store the same level is won with each of
  // these settings at its default.
  EXPECT_TRUE(warnings.empty()) << "the red warning is off by default";
  auto* ui = engine->Get<engine::ui::UiSystem>();
  ASSERT_NE(ui, nullptr);
  EXPECT_EQ(ui->TextScale(), 1.f);
  EXPECT_EQ(input.State().RunKey(), engine::Key::Space);
  EXPECT_EQ(input.State().RunButton(), engine::GamepadButton::South);
  EXPECT_FALSE(input.State().ToggleToRun());
}

TEST_F(PlayerOptionsIntegration, LargeTextIsInForceForTheWholeLevel) {
  PlayerOptions::SetLargeText(true);
  Play();
  EXPECT_EQ(result, "win");
  auto* ui = engine->Get<engine::ui::UiSystem>();
  ASSERT_NE(ui, nullptr);
  // Read only after the result, so the scale must have survived everything the level did since the
  // options were applied.
  EXPECT_EQ(ui->TextScale(), PlayerOptions::LargeTextScale);
}

}  // namespace
