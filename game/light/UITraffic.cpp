#include "game/light/UITraffic.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/Tween.h"
#include "engine/ui/Image.h"

namespace UI {

void UITraffic::Reflect(engine::FieldVisitor& v) {
  v("_redLight", _redLight)("_greenLight", _greenLight)("_borderLights", _borderLights)(
      "_speedAnimation", _speedAnimation)("_maxSizeScale", _maxSizeScale);
}

void UITraffic::OnEnable() { TrafficLights::OnColorChanged.Add(this, &UITraffic::TrafficColorChange); }

void UITraffic::OnDisable() { TrafficLights::OnColorChanged.Remove(this, &UITraffic::TrafficColorChange); }

void UITraffic::TrafficColorChange(TrafficLights::ActiveColor color) {
  if (color == TrafficLights::ActiveColor::RED) {
    if (_redLight) {
      _redLight->SetActive(true);
      Pulse(*_redLight);
    }
    if (_greenLight) _greenLight->SetActive(false);
    if (_borderLights) _borderLights->SetEnabled(true);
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
  engine::Tweens::Scale(lamp.transform(), _maxSizeScale, _speedAnimation)
      ->SetLoops(2, engine::LoopType::Yoyo)
      .SetEase(engine::Ease::OutFlash, 1.70158f, 0.f);
}

}  // namespace UI
