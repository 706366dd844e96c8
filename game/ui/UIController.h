#pragma once
// Holds the level's six screens and decides which is up: on creation the start
// screen, the shop's buy button and the settings button; on OnGameplayStart the
// gameplay screen; on OnWin or OnLose the matching result screen, with the settings
// panel closed and the game running. When the window loses focus during play, the
// settings panel opens, which pauses the game.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/core/EventPayload.h"
#include "game/ui/UIFirstScreen.h"
#include "game/ui/UIGameplayScreen.h"
#include "game/ui/UILoseScreen.h"
#include "game/ui/UISettingsScreen.h"
#include "game/ui/UIShopScreen.h"
#include "game/ui/UIWinScreen.h"

namespace UI {

class UIController : public engine::Component {
  ENGINE_COMPONENT(UIController)
 public:
  // Seconds of real time after play starts when the start screen and the shop are
  // hidden once more, after any of their show animations has ended.
  static constexpr float SecondHideDelay = 0.3f;

  void Reflect(engine::FieldVisitor& v) override;

  // Handlers of the bus events; the payloads are ignored.
  void OnGameplayStart(const EventPayload* payload);
  void OnWin(const EventPayload* payload);
  void OnLose(const EventPayload* payload);

  void OnApplicationPause(bool paused) override;

 protected:
  void Awake() override;  // initialises every screen, then shows the start phase
  void OnEnable() override;
  void OnDisable() override;

 private:
  enum class Phase { Start, Play, Result };

  engine::Ref<UIFirstScreen> _firstScreenHolder;
  engine::Ref<UIGameplayScreen> _gameplayScreenHolder;
  engine::Ref<UIWinScreen> _winScreenHolder;
  engine::Ref<UILoseScreen> _loseScreenHolder;
  engine::Ref<UISettingsScreen> _settingsScreenHolder;
  engine::Ref<UIShopScreen> _shopScreen;
  Phase _phase = Phase::Start;  // what the last handled event made of the level
};

}  // namespace UI
