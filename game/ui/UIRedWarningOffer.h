#pragma once
// On the lose screen, after two losses in a row to the watchers (the crowd shot to
// nothing, with no fight in the level), an offer to turn the red warning on. The count
// lives in the preference store, so it spans attempts; a win or another kind of loss
// starts it again. Hidden while the warning is on.
//
//   {"type": "UIRedWarningOffer", "_acceptButton": {"ref": "Yes:Button"}}
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "game/core/EventPayload.h"

namespace UI {

class UIRedWarningOffer : public engine::Component {
  ENGINE_COMPONENT(UIRedWarningOffer)
 public:
  static constexpr const char* CountKey = "sniper_losses_in_a_row";
  static constexpr int LossesBeforeOffer = 2;

  void Reflect(engine::FieldVisitor& v) override;
  bool IsOffered() const { return _offered; }
  void Accept();  // click handler: the warning on, the offer away

  void OnPlayerChange(const EventPayload* payload);
  void OnFight(const EventPayload* payload);
  void OnWin(const EventPayload* payload);
  void OnLose(const EventPayload* payload);

 protected:
  void Awake() override;  // hidden, the button wired
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Show(bool shown);

  engine::Ref<engine::ui::Button> _acceptButton;  // "YES"
  int _crowd = -1;                                // the crowd's size as last announced
  bool _fought = false;                           // a fight began in this level
  bool _offered = false;
};

}  // namespace UI
