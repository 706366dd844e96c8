#pragma once
// Two hints for a newcomer, only on the very first level of a save (the stored level
// number is still 1): a hand that says "hold" from the load until the first press
// that runs the crowd, and one callout, "Let go on red!", when the first red comes.
// Both stay away on every later level and after the result.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/RectTransform.h"
#include "game/core/EventPayload.h"
#include "game/light/TrafficLights.h"

namespace UI {

class UIFirstLevelHints : public engine::Component {
  ENGINE_COMPONENT(UIFirstLevelHints)
 public:
  static constexpr float CalloutSeconds = 2.5f;  // real time the callout stays up

  void Reflect(engine::FieldVisitor& v) override;

  // Whether this level is the one that teaches (the stored level number is 1).
  static bool IsFirstLevel();

  // Listeners.
  void OnFingerOnScreen(const EventPayload* payload);              // the first press: the hand goes
  void OnColorChanged(Traffic::TrafficLights::ActiveColor color);  // the first red: the callout
  void OnResult(const EventPayload* payload);                      // OnWin, OnLose: both go

 protected:
  void Awake() override;  // both hidden; the hand comes in on the first level
  void OnEnable() override;
  void OnDisable() override;

 private:
  void ShowElement(engine::ui::RectTransform* element);
  void HideElement(engine::ui::RectTransform* element);

  engine::Ref<engine::ui::RectTransform> _hand;     // the hand and its "hold"
  engine::Ref<engine::ui::RectTransform> _callout;  // "Let go on red!"
  float _durationAnim = 0.4f;                       // seconds of a hint's grow
  bool _isTeaching = false;                         // this is the first level
  bool _isPressed = false;                          // the first press came
  bool _isRedSeen = false;                          // the first red came
};

}  // namespace UI
