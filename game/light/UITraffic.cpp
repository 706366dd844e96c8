#include "game/light/UITraffic.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/Tween.h"
#include "engine/ui/Image.h"
#include "game/services/PlayerOptions.h"

namespace UI {

void UITraffic::Reflect(engine::FieldVisitor& v) {
  v("_redLight", _redLight)("_greenLight", _greenLight)("_borderLights", _borderLights)(
      "_speedAnimation", _speedAnimation)("_maxSizeScale", _maxSizeScale);
}

void UITraffic::OnEnable() {
  TrafficLights::OnColorChanged.Add(this, &UITraffic::TrafficColorChange);
  TrafficLights::OnRedWarning.Add(this, &UITraffic::RedWarning);
}

void UITraffic::OnDisable() {
  TrafficLights::OnColorChanged.Remove(this, &UITraffic::TrafficColorChange);
  TrafficLights::OnRedWarning.Remove(this, &UITraffic::RedWarning);
}

void UITraffic::RedWarning() {
  CancelSequence(_blink);
  _blink = StartSequence(Blink());
}

engine::Sequence UITraffic::Blink() {
  // Off and on five times a second, in game time, so a paused game holds it; the
  // change to red ends it with the lamp lit as the change leaves it.
  for (bool lit = false;; lit = !lit) {
    if (_greenLight) _greenLight->SetActive(lit);
    co_await engine::WaitForSeconds(0.1f);
  }
}

void UITraffic::TrafficColorChange(TrafficLights::ActiveColor color) {
  CancelSequence(_blink);
  // With reduce motion the screen's edge does not flash red; the lamps and their
  // words still tell the colour.
  const bool edgeFlash = !PlayerOptions::ReduceMotion();
  if (color == TrafficLights::ActiveColor::RED) {
    if (_redLight) {
      _redLight->SetActive(true);
      Pulse(*_redLight);
    }
    if (_greenLight) _greenLight->SetActive(false);
    if (_borderLights) _borderLights->SetEnabled(edgeFlash);
  } else if (color == TrafficLights::ActiveColor::GREEN) {
    if (_redLight) _redLight->SetActive(false);
    if (_greenLight) {
      _greenLight->SetActive(true);
      Pulse(*_greenLight);
    }
    if (_borderLights) _borderLights->SetEnabled(false);
  }
}

void UITraffic::Pulse(engine::GameObject& lamp) {
  // Out and back: the lamp ends at the scale it started from. A lamp that lights up
  // again mid-pulse starts the new pulse from where it stands. Game time, so the
  // pulse waits while the game is paused.
  if (PlayerOptions::ReduceMotion()) {
    // A gentle swell instead of a flash.
    engine::Tweens::Scale(lamp.transform(), 1.f + (_maxSizeScale - 1.f) * 0.3f, _speedAnimation)
        ->SetLoops(2, engine::LoopType::Yoyo)
        .SetEase(engine::Ease::OutQuad);
    return;
  }
  engine::Tweens::Scale(lamp.transform(), _maxSizeScale, _speedAnimation)
      ->SetLoops(2, engine::LoopType::Yoyo)
      .SetEase(engine::Ease::OutFlash, 1.70158f, 0.f);
}

}  // namespace UI
