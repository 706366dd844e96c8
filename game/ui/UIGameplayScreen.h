#pragma once
// The gameplay screen, up while the level runs: the coin balance, the holder of the
// on-screen light, the countdown and the crowd counter, each kept current by the bus.
// The crowd counter is not part of showing and hiding: it stands as authored from
// the load until a win shrinks it away. A thin bar shows how far the crowd's leader
// has come from the level's start point to its end (the finish line).
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/EventPayload.h"
#include "game/core/Level.h"
#include "game/ui/UIBase.h"

namespace UI {

class UIGameplayScreen : public UIBase {
  ENGINE_COMPONENT(UIGameplayScreen)
 public:
  void Reflect(engine::FieldVisitor& v) override;

  void Initialize() override;  // captions, hidden, then the coin balance
  void Show() override;        // the crowd size, then coins, countdown and light grow in
  void Hide() override;        // coins, light and countdown snap out

  // Listeners; each takes the event's payload.
  void OnTimerChange(const EventPayload* payload);   // TimerChange: "timerText" as it comes
  void OnCoinChange(const EventPayload* payload);    // OnCoinChange: the stored balance
  void OnPlayerChange(const EventPayload* payload);  // OnPlayerChange: "quantyti"
  void OnWin(const EventPayload* payload);           // OnWin: the crowd counter shrinks away
  void OnHideTimer(const EventPayload* payload);     // Fight: light and countdown gone for the level

  // 0 at the start point .. 1 at the finish: the member furthest along, as the bar shows it.
  float Progress() const { return _progress; }

 protected:
  void OnEnable() override;
  void Update() override;  // the progress bar follows the leader
  void OnDisable() override;

 private:
  engine::Ref<engine::ui::Text> _coinText;                       // the coin balance
  engine::Ref<engine::ui::RectTransform> _coinHolder;            // the coin display group
  engine::Ref<engine::ui::RectTransform> _trafficLightHolder;    // holds the on-screen light
  engine::Ref<engine::ui::RectTransform> _timerHolder;           // the countdown group
  engine::Ref<engine::ui::Text> _timerText;                      // the countdown
  engine::Ref<engine::ui::Text> _playerQuantityText;             // the number of crowd members
  engine::Ref<engine::ui::RectTransform> _playerQuantityHolder;  // the crowd counter group
  engine::Ref<engine::ui::RectTransform> _progressHolder;        // the progress bar
  engine::Ref<engine::ui::Image> _progressFill;                  // its fill, 0 .. 1 of the course
  float _progress = 0.f;
  engine::Ref<Level> _level;  // the built level, found once it exists
};

}  // namespace UI
