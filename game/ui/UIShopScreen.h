#pragma once
// The shop's buy button on the start screen: each press buys one more crowd member
// for `_price` coins while the crowd has fewer than 30; a press that cannot buy
// (too few coins, a full crowd) starts the level instead. The price tag shows
// beforehand whether a press buys: dimmed while the balance or the crowd rules it out.
// Beside it, the looks for sale (UILooksPanel) come and go with the buy button.
#include <cstdint>

#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/EventPayload.h"
#include "game/ui/UIBase.h"
#include "game/ui/UILooksPanel.h"

namespace UI {

class UIShopScreen : public UIBase {
  ENGINE_COMPONENT(UIShopScreen)
 public:
  // The crowd the shop sells up to, whatever the level's own limits.
  static constexpr int MaxCrowd = 30;

  void Reflect(engine::FieldVisitor& v) override;

  void Initialize() override;  // captions, hidden, the button wired, the price shown
  void Show() override;        // the buy button grows in
  void Hide() override;        // and snaps out

  // Click handler of _buttonBuy.
  void OnBuy();
  // Whether a press would buy now: enough coins and room in the crowd.
  bool CanBuy() const;
  // Listener of OnCoinChange and OnPlayerChange: the price tag follows CanBuy.
  void OnBalanceOrCrowdChange(const EventPayload* payload);

  int32_t Price() const { return _price; }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Ref<engine::ui::Button> _buttonBuy;           // the buy button
  engine::Ref<engine::ui::Text> _priceText;             // shows the price
  int32_t _price = 0;                                   // coins per crowd member, the same for every purchase
  engine::Ref<engine::ui::RectTransform> _priceHolder;  // the price tag; dimmed when out of reach
  engine::Ref<UILooksPanel> _looksPanel;                // the looks for sale; up and away with the button
};

}  // namespace UI
