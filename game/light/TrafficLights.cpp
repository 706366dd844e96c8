#include "game/light/TrafficLights.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "game/core/EventManager.h"
#include "game/services/AudioManager.h"
#include "game/services/PlayerOptions.h"

namespace UI::Traffic {

namespace {
// One motif serves both changes: low and ominous for red, bright for green.
constexpr const char* kCueSound = "run";
constexpr float kCueVolume = 0.5f;
constexpr int kCueMaxSame = 2;
constexpr float kRedPitch = 0.4f;
constexpr float kGreenPitch = 1.f;
constexpr const char* kWarningSound = "warning";
constexpr float kWarningVolume = 0.6f;

void PlayCue(float pitch) {
  if (AudioManager* audio = AudioManager::Instance())
    audio->PlaySound(kCueSound, kCueVolume, false, kCueMaxSame, pitch);
}
}  // namespace

void TrafficLights::Reflect(engine::FieldVisitor& v) {
  v("_minGreenTime", _minGreenTime)("_maxGreenTime", _maxGreenTime)("_minRedTime", _minRedTime)("_maxRedTime",
                                                                                                _maxRedTime);
}

void TrafficLights::Initialize(int minGreenTime, int maxGreenTime, int minRedTime, int maxRedTime) {
  _minGreenTime = static_cast<float>(minGreenTime);
  _maxGreenTime = static_cast<float>(maxGreenTime);
  _minRedTime = static_cast<float>(minRedTime);
  _maxRedTime = static_cast<float>(maxRedTime);
}

void TrafficLights::OnEnable() {
  EventManager::AddListener(CustomEventType::OnFingerOnScreen, this, &TrafficLights::OnSetState);
}

void TrafficLights::OnDisable() {
  EventManager::RemoveListener(CustomEventType::OnFingerOnScreen, this, &TrafficLights::OnSetState);
}

void TrafficLights::Update() {
  if (!_isWork) return;
  // Scaled time: while the game is paused (time scale 0) the light stands still.
  _currentTime += engine::Time::DeltaTime();
  ChangeColor();
  WarnOfRed();
}

void TrafficLights::WarnOfRed() {
  if (_warned || _colorType != ActiveColor::GREEN || !PlayerOptions::RedWarning()) return;
  if (_randomGreenTime - _currentTime > RedWarningTime) return;
  _warned = true;
  if (AudioManager* audio = AudioManager::Instance()) audio->PlaySound(kWarningSound, kWarningVolume, false, 1, 1.f);
  OnRedWarning.Invoke();
}

void TrafficLights::ChangeColor() {
  if (_currentTime >= _randomGreenTime && _colorType == ActiveColor::GREEN) {
    Red();
  } else if (_currentTime >= _randomRedTime && _colorType == ActiveColor::RED && !_isCanSwichRed) {
    Green();
  } else {
    return;
  }
  // After the listeners ran, so they see how long the phase that ended lasted.
  _currentTime = 0;
}

void TrafficLights::Red() {
  PlayCue(kRedPitch);
  _colorType = ActiveColor::RED;
  _randomRedTime = engine::Random::Range(_minRedTime, _maxRedTime);
  OnColorChanged.Invoke(ActiveColor::RED);
}

void TrafficLights::Green() {
  PlayCue(kGreenPitch);
  _colorType = ActiveColor::GREEN;
  _warned = false;
  _randomGreenTime = engine::Random::Range(_minGreenTime, _maxGreenTime);
  OnColorChanged.Invoke(ActiveColor::GREEN);
}

void TrafficLights::OnSetState(const EventPayload* parameters) {
  // The crowd always sends a boolean; anything else is not a finger state.
  const bool* fingerOnScreen = parameters ? parameters->Find<bool>("fingerOnScreen") : nullptr;
  if (!fingerOnScreen) return;
  _isCanSwichRed = *fingerOnScreen;
  // A red that has already run longer than the longest green starts over at the
  // release, so holding through a long red does not earn an instant green. The green
  // maximum is the threshold in both phases.
  if (!*fingerOnScreen && _currentTime > _maxGreenTime) _currentTime = 0;
}

}  // namespace UI::Traffic
