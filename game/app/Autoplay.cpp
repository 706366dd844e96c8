#include "game/app/Autoplay.h"

#include <algorithm>
#include <cmath>

#include <spdlog/spdlog.h>

#include "engine/core/Engine.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTesting.h"
#include "game/core/EventPayload.h"
#include "game/light/TrafficLights.h"

bool Autoplay::ParseMode(const std::string& text, Mode& out) {
  if (text == "win")
    out = Mode::Win;
  else if (text == "lose")
    out = Mode::Lose;
  else if (text == "idle")
    out = Mode::Idle;
  else if (text == "random")
    out = Mode::Random;
  else if (text == "human")
    out = Mode::Human;
  else
    return false;
  return true;
}

Autoplay::Eyes Autoplay::EyesOn(engine::Engine& engine) {
  Eyes eyes;
  eyes.lightIsRed = [&engine] {
    auto* light = engine.Components<UI::Traffic::TrafficLights>().First();
    return light && light->ColorType() == UI::Traffic::TrafficLights::ActiveColor::RED;
  };
  eyes.findButton = [](const std::string& name, glm::vec2& at) {
    engine::ui::Button* button = engine::ui::FindButton(name);
    if (!button || !button->IsActiveAndEnabled()) return false;
    auto centre = engine::ui::ButtonCenter(name);
    if (!centre) return false;
    // A screen's hidden button is scaled to nothing: there, but not to be seen.
    auto* rect = button->gameObject().GetComponent<engine::ui::RectTransform>();
    if (!rect || !rect->ContainsScreenPoint(*centre)) return false;
    at = *centre;
    return true;
  };
  eyes.screenCentre = glm::vec2(engine.Add<engine::InputSystem>().State().WindowSize()) * 0.5f;
  return eyes;
}

Autoplay::Autoplay(engine::InputSystem& input, Mode mode, uint64_t seed, Eyes eyes, float skill)
    : _input(input),
      _mode(mode),
      _rng(static_cast<std::mt19937::result_type>(seed * 2654435761u + 17)),
      _eyes(std::move(eyes)),
      _skill(std::clamp(skill, 0.f, 1.f)) {}

float Autoplay::ReactionTime() {
  // People answer a light change in about a quarter of a second, a little more or less.
  return std::uniform_real_distribution<float>(0.2f, 0.3f)(_rng);
}

float Autoplay::HumanReactionTime(bool toRed) {
  // Reaction times are skewed: most come near the typical value, a few much later.
  // The typical value falls from 0.45 s for a newcomer to 0.2 s for a sharp player.
  float typical = 0.45f - 0.25f * _skill;
  float spread = 0.22f - 0.08f * _skill;
  float t = typical * std::exp(std::normal_distribution<float>(0.f, spread)(_rng));
  // Now and then the eyes are on the crowd, not on the light: the hand comes off late.
  if (toRed && Uniform(0.f, 1.f) < 0.2f - 0.15f * _skill) t += Uniform(0.1f, 0.35f);
  return std::max(t, 0.12f);
}

void Autoplay::Notice(CustomEventType type, const EventPayload* payload) {
  switch (type) {
    case CustomEventType::OnSettings:
      if (payload && payload->Find<bool>("canMove")) _canStart = payload->GetBool("canMove");
      break;
    case CustomEventType::OnGameplayStart:
      _phase = Phase::Playing;
      _lastRed = true;
      _sinceLightChange = 0;
      break;
    case CustomEventType::OnWin:
    case CustomEventType::OnLose:
      _phase = Phase::Result;
      _resultWait = 0;
      _canStart = false;
      if (_held) Release();
      break;
    default: break;
  }
}

void Autoplay::Press() {
  _input.PressPointer(engine::PointerSource::Mouse, _eyes.screenCentre);
  _held = true;
  _holdTime = 0;
}

void Autoplay::Release() {
  _input.ReleasePointer(engine::PointerSource::Mouse, _eyes.screenCentre);
  _held = false;
  _restTime = 0;
}

void Autoplay::BeginTap(glm::vec2 at) {
  _input.PressPointer(engine::PointerSource::Mouse, at);
  _eyes.screenCentre = at;
  _tapDown = true;
  // A bot's click is a press in one frame and a release in the next; a person's
  // finger stays down a little longer.
  _tapLength = _mode == Mode::Human ? Uniform(0.06f, 0.14f) : 0.f;
}

bool Autoplay::ClickButton(const char* name) {
  glm::vec2 at;
  if (!_eyes.findButton || !_eyes.findButton(name, at)) return false;
  BeginTap(at);
  return true;
}

void Autoplay::WakeStuckLight() {
  // A red that lasts far longer than any phase: the light still thinks a finger is
  // down (it was lifted while nobody was listening). A player taps to wake it.
  if (_held || _sinceLightChange <= _stuckRed) return;
  _input.PressPointer(engine::PointerSource::Mouse, _eyes.screenCentre);
  _input.ReleasePointer(engine::PointerSource::Mouse, _eyes.screenCentre);
  _sinceLightChange = 0;
}

void Autoplay::EndFrame(float dt) {
  if (_tapDown) {
    _tapLength -= dt;
    if (_tapLength > 0) return;
    _input.ReleasePointer(engine::PointerSource::Mouse, _eyes.screenCentre);
    _tapDown = false;
    return;
  }
  switch (_phase) {
    case Phase::WaitingForStart:
      // After the last authored level a screen says the campaign is done; go on from it.
      if (!_canStart) {
        // Read it for a moment first, as the result before it.
        _resultWait += dt;
        if (_resultWait > 1.5f && ClickButton("PlayOnButton")) _phase = Phase::Tapping;
        break;
      }
      if (_mode == Mode::Human) {
        // A look at the screen before the tap.
        if (_readTime <= 0) _readTime = Uniform(0.6f, 1.6f) - 0.4f * _skill;
        _readTime -= dt;
        if (_readTime > 0) break;
      }
      if (!ClickButton("StartButton")) BeginTap(_eyes.screenCentre);
      _phase = Phase::Tapping;
      break;
    case Phase::Tapping:
      // The tap went in; if the screen did not take it (the panel was still open), try again.
      _phase = Phase::WaitingForStart;
      _readTime = 0;
      break;
    case Phase::Playing: PlayFrame(dt); break;
    case Phase::Result:
      _resultWait += dt;
      // Look at the result for a moment before going on, as a person would.
      if (_wantAnother && _resultWait > 1.5f) {
        if (ClickButton("NextButton") || ClickButton("RetryButton")) {
          _wantAnother = false;
          _resultWait = 0;
          _phase = Phase::WaitingForStart;
        }
      }
      break;
  }
}

void Autoplay::PlayFrame(float dt) {
  if (_held)
    _holdTime += dt;
  else
    _restTime += dt;
  bool red = _eyes.lightIsRed ? _eyes.lightIsRed() : false;
  bool changed = red != _lastRed;
  if (changed) {
    _lastRed = red;
    _sinceLightChange = 0;
    _reaction = _mode == Mode::Human ? HumanReactionTime(red) : ReactionTime();
  } else {
    _sinceLightChange += dt;
  }
  bool reacted = _sinceLightChange >= _reaction;

  switch (_mode) {
    case Mode::Idle: return;
    case Mode::Random:
      _randomTimer -= dt;
      if (_randomTimer <= 0) {
        _randomTimer = std::uniform_real_distribution<float>(0.2f, 2.f)(_rng);
        if (_held)
          Release();
        else
          Press();
      }
      return;
    case Mode::Lose:
      if (!_held && (!red ? reacted : true)) Press();
      return;
    case Mode::Human: PlayLikeAPerson(red, changed); return;
    case Mode::Win:
      if (red) {
        if (_held && reacted) Release();
        WakeStuckLight();
        return;
      }
      if (_held && _holdTime >= _maxHold)
        Release();
      else if (!_held && reacted && _restTime >= 0.35f)
        Press();
      return;
  }
}

void Autoplay::PlayLikeAPerson(bool red, bool lightChanged) {
  bool reacted = _sinceLightChange >= _reaction;
  if (red) {
    if (_held && reacted) Release();
    WakeStuckLight();
    return;
  }
  if (lightChanged) _restWanted = 0;  // green: go as soon as the eyes see it
  if (_held) {
    // The crowd gathers speed the longer the press lasts; a person eases off once it
    // looks too fast to stop, the sharper player sooner.
    if (_holdTime >= _comfortHold) {
      Release();
      _restWanted = Uniform(0.25f, 0.6f);
    }
    return;
  }
  if (reacted && _restTime >= _restWanted) {
    Press();
    _comfortHold = Uniform(3.f, 7.f) - 2.f * _skill;
  }
}
