/*
 * Sells crowd members for coins and keeps the price tag in step with what a press would do. CanBuy
 * is the one test behind both the tag's dimming and the purchase in OnBuy, so the two agree. Coin
 * and crowd events rerun it for the tag while the component is enabled, including the coin event
 * that a purchase itself raises.
 */
#include "game/ui/UIShopScreen.h"

#include <string>

#include "engine/core/FieldVisitor.h"
#include "game/core/EventManager.h"
#include "game/core/PlayersController.h"
#include "game/save/SaveManager.h"
#include "game/ui/UISupport.h"

namespace UI {

void UIShopScreen::Reflect(engine::FieldVisitor& v) {
  UIBase::Reflect(v);
  v("_buttonBuy", _buttonBuy)("_priceText", _priceText)("_price", _price)("_priceHolder", _priceHolder)("_looksPanel",
                                                                                                        _looksPanel);
}

void UIShopScreen::OnEnable() {
  // The balance and the crowd size are the two values CanBuy depends on that change in play, hence
  // these two events.
  EventManager::AddListener(CustomEventType::OnCoinChange, this, &UIShopScreen::OnBalanceOrCrowdChange);
  EventManager::AddListener(CustomEventType::OnPlayerChange, this, &UIShopScreen::OnBalanceOrCrowdChange);
}

void UIShopScreen::OnDisable() {
  EventManager::RemoveListener(CustomEventType::OnCoinChange, this, &UIShopScreen::OnBalanceOrCrowdChange);
  EventManager::RemoveListener(CustomEventType::OnPlayerChange, this, &UIShopScreen::OnBalanceOrCrowdChange);
}

bool UIShopScreen::CanBuy() const {
  SaveManager* save = SaveManager::Instance();
  PlayersController* players = PlayersController::Instance();
  const int32_t balance = save ? save->GetInt(SaveKey::CoinValue, 0) : 0;
  const int crowd = players ? players->Count() : 0;
  // Without a save nothing can be bought, while a missing crowd counts as 0. At a price of 50, a
  // balance of 50 with 29 members buys; with 30 members no balance does.
  return save && crowd < MaxCrowd && balance >= _price;
}

void UIShopScreen::OnBalanceOrCrowdChange(const EventPayload*) {
  if (auto* holder = _priceHolder.Get()) SetDimmed(holder->transform(), !CanBuy());
}

void UIShopScreen::Initialize() {
  UIBase::Initialize();
  if (auto* button = _buttonBuy.Get()) button->onClick.Add(this, &UIShopScreen::OnBuy);
  if (auto* text = _priceText.Get()) text->SetText(std::to_string(_price));
  // Sets the tag once by hand, since no event need have come yet; the handler ignores its payload,
  // so null is fine.
  OnBalanceOrCrowdChange(nullptr);
  if (auto* looks = _looksPanel.Get()) looks->Initialize();
}

void UIShopScreen::Show() {
  UIBase::Show();
  if (auto* button = _buttonBuy.Get()) ScaleIn(*button);
  if (auto* looks = _looksPanel.Get()) looks->Show();
}

void UIShopScreen::Hide() {
  UIBase::Hide();
  if (auto* button = _buttonBuy.Get()) SnapOut(*button);
  if (auto* looks = _looksPanel.Get()) looks->Hide();
}

void UIShopScreen::OnBuy() {
  if (CanBuy()) {
    SaveManager* save = SaveManager::Instance();
    PlayUISound("buy");
    // CanBuy has already ruled out a null save. The new balance is stored before the events go
    // out, so listeners that read it see the coins already spent.
    save->SetInt(SaveKey::CoinValue, save->GetInt(SaveKey::CoinValue, 0) - _price);
    save->Save();
    EventManager::TriggerEvent(CustomEventType::OnBuy);         // the level adds one crowd member
    EventManager::TriggerEvent(CustomEventType::OnCoinChange);  // every coin text refreshes
    return;
  }
  // Nothing to buy: the press starts the level as a tap would, without asking the start screen.
  EventManager::TriggerEvent(CustomEventType::OnGameplayStart);
}

}  // namespace UI
