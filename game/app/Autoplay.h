#pragma once
// The headless player. It knows what a person at the screen knows (whether the start
// screen takes a tap, the colour of the light, the result screens) and acts only
// through the input layer, one frame after it sees something, with a human-like
// reaction time. Modes:
//   win    taps start, holds on green in careful bursts, lets go soon after red;
//   lose   the same, but keeps holding on red;
//   idle   taps start and never holds;
//   random presses and lets go at random.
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
  enum class Mode { Win, Lose, Idle, Random };
  static bool ParseMode(const std::string& text, Mode& out);

  // Where the bot finds what it looks at; the program fills these in.
  struct Eyes {
    std::function<bool()> lightIsRed;                        // the on-screen light shows STOP
    std::function<bool(const std::string&, glm::vec2&)> findButton;  // a visible, clickable button's centre
    glm::vec2 screenCentre{270.f, 480.f};                    // window pixels
  };

  // What a player sees of the game running in `engine`: the light's colour, the
  // visible buttons, the middle of the window.
  static Eyes EyesOn(engine::Engine& engine);

  Autoplay(engine::InputSystem& input, Mode mode, uint64_t seed, Eyes eyes);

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
  bool ClickButton(const char* name);
  float ReactionTime();

  engine::InputSystem& _input;
  Mode _mode;
  std::mt19937 _rng;
  Eyes _eyes;

  Phase _phase = Phase::WaitingForStart;
  bool _canStart = false;      // the start screen takes a tap (the settings panel is closed)
  bool _held = false;
  bool _tapDown = false;       // a tap's press went in last frame; release it now
  bool _wantAnother = false;
  bool _lastRed = true;
  float _sinceLightChange = 0;  // real seconds
  float _holdTime = 0;          // real seconds of the current press
  float _restTime = 0;          // real seconds since the last release
  float _reaction = 0.25f;      // seconds, drawn anew at each change of light
  float _maxHold = 3.f;         // seconds; a careful player lets go before the crowd gets too fast
  float _stuckRed = 8.f;        // seconds of red after which the player taps once
  float _randomTimer = 0;
  float _resultWait = 0;        // real seconds on the result screen
};
