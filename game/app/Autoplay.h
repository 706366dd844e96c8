#pragma once
// The headless player. It knows what a person at the screen knows (whether the start
// screen takes a tap, the colour of the light, the result screens) and acts only
// through the input layer, one frame after it sees something, with a human-like
// reaction time. Modes:
//   win    taps start, holds on green in careful bursts, lets go soon after red;
//   lose   the same, but keeps holding on red;
//   idle   taps start and never holds;
//   random presses and lets go at random;
//   human  plays like a person of a given skill (0..1): reads the start screen before
//          tapping it, holds through green in long runs, lets go on red after a
//          reaction time of about 0.45 s at skill 0 down to 0.2 s at skill 1, and now
//          and then holds a little too long. Its win rate over seeds measures how hard
//          a level is.
#include <cstdint>
#include <functional>
#include <random>
#include <string>

#include <glm/vec2.hpp>

#include "game/core/CustomEventType.h"

class EventPayload;

namespace engine {
class Engine;
class InputSystem;
}  // namespace engine

class Autoplay {
 public:
  enum class Mode { Win, Lose, Idle, Random, Human };
  static bool ParseMode(const std::string& text, Mode& out);

  // Where the bot finds what it looks at; the program fills these in.
  struct Eyes {
    std::function<bool()> lightIsRed;                                // the on-screen light shows STOP
    std::function<bool(const std::string&, glm::vec2&)> findButton;  // a visible, clickable button's centre
    glm::vec2 screenCentre{270.f, 480.f};                            // window pixels
  };

  // What a player sees of the game running in `engine`: the light's colour, the
  // visible buttons, the middle of the window.
  static Eyes EyesOn(engine::Engine& engine);

  // `skill` (0..1) shapes only the human mode.
  Autoplay(engine::InputSystem& input, Mode mode, uint64_t seed, Eyes eyes, float skill = 0.5f);

  // The bus events a player would notice on screen.
  void Notice(CustomEventType type, const EventPayload* payload);
  // Asks for the next attempt through the result screen's button ("next" or "retry").
  void WantAnotherAttempt(bool want) { _wantAnother = want; }

  // Decides at the end of each frame what to do next frame.
  void EndFrame(float unscaledDt);

  bool Playing() const { return _phase == Phase::Playing; }

 private:
  enum class Phase { WaitingForStart, Tapping, Playing, Result };
  void Press();
  void Release();
  void PlayFrame(float dt);
  void PlayLikeAPerson(bool red, bool lightChanged);
  void BeginTap(glm::vec2 at);
  bool ClickButton(const char* name);
  void WakeStuckLight();
  float ReactionTime();
  float HumanReactionTime(bool toRed);
  float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(_rng); }

  engine::InputSystem& _input;
  Mode _mode;
  std::mt19937 _rng;
  Eyes _eyes;

  Phase _phase = Phase::WaitingForStart;
  bool _canStart = false;  // the start screen takes a tap (the settings panel is closed)
  bool _held = false;
  bool _tapDown = false;  // a tap's press went in last frame; release it now
  bool _wantAnother = false;
  bool _lastRed = true;
  float _sinceLightChange = 0;  // real seconds
  float _holdTime = 0;          // real seconds of the current press
  float _restTime = 0;          // real seconds since the last release
  float _reaction = 0.25f;      // seconds, drawn anew at each change of light
  float _maxHold = 3.f;         // seconds; a careful player lets go before the crowd gets too fast
  float _stuckRed = 8.f;        // seconds of red after which the player taps once
  float _randomTimer = 0;
  float _resultWait = 0;  // real seconds on the result screen
  // The human mode's player.
  float _skill = 0.5f;
  float _readTime = 0;     // real seconds the start screen is looked at before the tap
  float _tapLength = 0;    // real seconds a tap's press lasts
  float _comfortHold = 0;  // real seconds of holding after which this press ends on its own
  float _restWanted = 0;   // real seconds between a release on green and the next press
};
