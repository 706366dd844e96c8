#pragma once
// The win screen: pays 10 coins for every crowd member that reached the finish,
// shows the reward as "+" and the amount over a victory picture with a glow that
// spins and pulses, and goes on to the next level.
#include <cstdint>

#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/EventPayload.h"
#include "game/ui/UIBase.h"

namespace UI {

class UIWinScreen : public UIBase {
  ENGINE_COMPONENT(UIWinScreen)
 public:
  static constexpr int32_t CoinsPerSurvivor = 10;

  void Reflect(engine::FieldVisitor& v) override;

  void Initialize() override;  // captions, hidden, the balance, the next button wired
  void Show() override;        // fanfare, picture and coins in, glow and backdrop up
  void Hide() override;        // everything out at once

  // Listener of OnWin: credits "playerValue" x 10 and announces the new balance.
  void OnWin(const EventPayload* payload);
  // Listener of OnCoinChange (payload ignored): shows the stored balance.
  void OnCoinChange(const EventPayload* payload);
  // Adds `value` to the stored balance (held within the 32-bit range).
  void SaveCoin(int32_t value);
  // Click handler of _nextButton: the next level, by loading the scene again.
  void OnNextButtonClick();

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Ref<engine::ui::RectTransform> _coinHolder;     // the coin balance group
  engine::Ref<engine::ui::Text> _coinValueText;           // the coin balance
  engine::Ref<engine::ui::Button> _nextButton;            // goes on to the next level
  engine::Ref<engine::ui::RectTransform> _winImage;       // the victory picture
  engine::Ref<engine::ui::RectTransform> _glow;           // the glow behind it; carries an Image
  engine::Ref<engine::ui::RectTransform> _coinWinHolder;  // the coins won
  engine::Ref<engine::ui::Text> _coinWinText;             // "+" and the coins won
  engine::Ref<engine::ui::Image> _imageBackground;        // the dimming backdrop
};

}  // namespace UI
