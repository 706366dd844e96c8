#pragma once
// The shop's buy button on the start screen: each press buys one more crowd member
// for `_price` coins while the crowd has fewer than 30; a press that cannot buy
// (too few coins, a full crowd) starts the level instead.
#include <cstdint>

#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/ui/UIBase.h"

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

  int32_t Price() const { return _price; }

 private:
  engine::Ref<engine::ui::Button> _buttonBuy;  // the buy button
  engine::Ref<engine::ui::Text> _priceText;    // shows the price
  int32_t _price = 0;                          // coins per crowd member, the same for every purchase
};

}  // namespace UI
