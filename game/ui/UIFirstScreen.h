#pragma once
// The start screen, up while the level waits: the tap-to-play control, the coin
// balance and the level caption. A press on the control (or the run key, Space unless
// remapped, or a controller's run button, or Enter on the focused control) starts the
// level the moment it goes down, and the crowd runs while it stays down: nobody has to let
// go and press again. The south button held on another focused button (the shop's) is
// that button's press and starts nothing. A quick tap starts it just the same. Starting waits until the
// settings panel has let go of the level (the first "canMove" true, a second after
// the load) and while the panel is closed; a press held through that wait starts the
// level when it ends.
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/EventPayload.h"
#include "game/ui/UIBase.h"

namespace UI {

class UIFirstScreen : public UIBase {
  ENGINE_COMPONENT(UIFirstScreen)
 public:
  void Reflect(engine::FieldVisitor& v) override;

  void Initialize() override;  // captions, hidden, then the coin balance
  void Show() override;        // the prompt and the coins grow in
  void Hide() override;        // and snap out

  // Click handler of _startGame: raises OnGameplayStart and removes the control for
  // the rest of the level, if starting is allowed.
  void OnStartGame();
  // Whether a press is down on the start control now (or the run key or a controller,
  // which press no button), the press that starts the level without waiting for its release.
  bool IsStartPressHeld() const;
  // Listeners of OnCoinChange (payload ignored) and OnSettings ("canMove").
  void OnCoinChange(const EventPayload* payload);
  void OnSettings(const EventPayload* payload);

  bool IsCanStartGame() const { return _isCanStartGame; }
  // While the shop's looks are open over it, the screen starts nothing.
  void SetHeldBack(bool heldBack) { _isHeldBack = heldBack; }

 protected:
  void OnEnable() override;
  void Update() override;  // a held press starts the level
  void OnDisable() override;

 private:
  engine::Ref<engine::ui::RectTransform> _tapToPlyHolder;  // the tap-to-play prompt group
  engine::Ref<engine::ui::Button> _startGame;              // the tap-to-play control
  engine::Ref<engine::ui::RectTransform> _coinHolder;      // the coin display group
  engine::Ref<engine::ui::Text> _coinValueText;            // the coin balance
  bool _isCanStartGame = false;                            // follows each OnSettings
  bool _isShown = false;                                   // between Show and Hide
  bool _isHeldBack = false;                                // the looks panel lies over it
};

}  // namespace UI
