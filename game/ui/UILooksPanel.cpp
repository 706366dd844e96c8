/*
 * Builds a row of buttons for each kind of look, keeps their prices and state texts in step with
 * the save, and turns presses into purchases or changes of look. Initialize takes the catalogue
 * and makes the items; Refresh then repaints them in place when the panel opens, the coins change
 * or a look is put on. An item stores a kind and an index, which LookOf turns back into the
 * catalogue's entry. Open and Close use _isOpen to pair the hold on the start screen with its
 * release.
 */
#include "game/ui/UILooksPanel.h"

#include <string>
#include <string_view>

#include "engine/core/Engine.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/EventManager.h"
#include "game/core/PlayersController.h"
#include "game/save/SaveManager.h"
#include "game/ui/UIIcons.h"
#include "game/ui/UISupport.h"

namespace UI {

namespace {

constexpr glm::vec4 kWornBorder{1.f, 0.76f, 0.18f, 1.f};
constexpr glm::vec4 kWornText{0.15f, 0.62f, 0.33f, 1.f};
constexpr glm::vec4 kWearText{0.45f, 0.42f, 0.52f, 1.f};

// The component on the object at `path` ("Price/Value") below `item`.
template <class T>
T* Below(engine::GameObject& item, std::string_view path) {
  // Takes one name off the path per turn: "Price/Value" finds Price, then Value below it. A
  // missing child ends the walk with null, and an empty path looks on the item itself.
  engine::Transform* t = &item.transform();
  while (t && !path.empty()) {
    const size_t slash = path.find('/');
    t = t->Find(std::string(path.substr(0, slash)));
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return t ? t->gameObject().GetComponent<T>() : nullptr;
}

// Without a save manager the balance reads as 0, so looks that cost anything are dimmed.
int32_t Balance() {
  SaveManager* save = SaveManager::Instance();
  return save ? save->GetInt(SaveKey::CoinValue, 0) : 0;
}

}  // namespace

void UILooksPanel::Reflect(engine::FieldVisitor& v) {
  UIBase::Reflect(v);
  v("_openButton", _openButton)("_panel", _panel)("_colorRow", _colorRow)("_hatRow", _hatRow)(
      "_closeButton", _closeButton)("_itemTemplate", _itemTemplate)("_firstScreen", _firstScreen)("_itemSpacing",
                                                                                                  _itemSpacing);
}

void UILooksPanel::OnEnable() {
  EventManager::AddListener(CustomEventType::OnCoinChange, this, &UILooksPanel::OnCoinChange);
}

void UILooksPanel::OnDisable() {
  EventManager::RemoveListener(CustomEventType::OnCoinChange, this, &UILooksPanel::OnCoinChange);
}

void UILooksPanel::Initialize() {
  UIBase::Initialize();
  if (auto* b = _openButton.Get()) b->onClick.Add(this, &UILooksPanel::Open);
  if (auto* b = _closeButton.Get()) b->onClick.Add(this, &UILooksPanel::OnDoneClick);
  // Must be set before AddItems, which reads it unchecked.
  _catalogue = Looks::Catalogue();
  if (_catalogue && _itemTemplate) {
    AddItems(Looks::Kind::Color);
    AddItems(Looks::Kind::Hat);
  }
  Refresh();
}

void UILooksPanel::AddItems(Looks::Kind kind) {
  const auto& looks = kind == Looks::Kind::Color ? _catalogue->colors : _catalogue->hats;
  auto* row = (kind == Looks::Kind::Color ? _colorRow : _hatRow).Get();
  if (!row) return;
  engine::Engine& engine = gameObject().GetEngine();
  // Centres the row on its parent: three looks give a middle of 1, so at a spacing of 176 they
  // stand at -176, 0 and 176. With no looks the unsigned size wraps, but the loop doesn't run and
  // the value goes unused.
  const float middle = 0.5f * static_cast<float>(looks.size() - 1);
  for (size_t i = 0; i < looks.size(); ++i) {
    const LookCatalogue::Look& look = looks[i];
    engine::GameObject* item = engine.Instantiate(*_itemTemplate, &row->transform());
    item->SetName("Look " + look.name);
    if (auto* rect = item->GetComponent<engine::ui::RectTransform>())
      rect->SetAnchoredPosition({(static_cast<float>(i) - middle) * _itemSpacing, 0.f});
    auto* swatch = Below<engine::ui::Image>(*item, "Swatch");
    auto* icon = Below<engine::ui::Image>(*item, "Swatch/Icon");
    if (kind == Looks::Kind::Color) {
      if (swatch) swatch->SetColor(look.color);
      if (icon) icon->SetEnabled(false);
    } else if (icon) {
      icon->SetTexture(SharedIcon(look.icon));
      icon->SetColor(look.color);
    }
    if (auto* price = Below<engine::ui::Text>(*item, "Price/Value")) price->SetText(std::to_string(look.price));
    if (auto* button = item->GetComponent<engine::ui::Button>()) {
      // The handler keeps a Ref and looks the panel up at each press, so a press that finds no
      // panel does nothing.
      engine::Ref<UILooksPanel> self(this);
      button->onClick.Add(item, [self, kind, i] {
        if (UILooksPanel* panel = self.Get()) panel->OnLookClicked(kind, i);
      });
    }
    _items.push_back({kind, i, engine::Ref<engine::GameObject>(item)});
  }
}

const LookCatalogue::Look* UILooksPanel::LookOf(const Item& item) const {
  if (!_catalogue) return nullptr;
  const auto& looks = item.kind == Looks::Kind::Color ? _catalogue->colors : _catalogue->hats;
  return item.index < looks.size() ? &looks[item.index] : nullptr;
}

void UILooksPanel::Refresh() {
  if (!_catalogue) return;
  const int32_t balance = Balance();
  const LookCatalogue::Look* wornColor = Looks::Worn(*_catalogue, Looks::Kind::Color);
  const LookCatalogue::Look* wornHat = Looks::Worn(*_catalogue, Looks::Kind::Hat);
  for (const Item& item : _items) {
    engine::GameObject* go = item.object.Get();
    const LookCatalogue::Look* look = LookOf(item);
    if (!go || !look) continue;
    const bool owned = Looks::Owns(*look);
    // Compared by address, so Worn has to point into this same catalogue; an equal copy would not
    // count as worn.
    const bool worn = look == (item.kind == Looks::Kind::Color ? wornColor : wornHat);
    if (auto* tile = go->GetComponent<engine::ui::Image>()) tile->SetBorder(worn ? 7.f : 0.f, kWornBorder);
    if (engine::Transform* price = go->transform().Find("Price")) {
      price->gameObject().SetActive(!owned);
      // A price equal to the balance stays bright, matching the >= that lets OnLookClicked buy it.
      SetDimmed(*price, look->price > balance);
    }
    if (auto* state = Below<engine::ui::Text>(*go, "State")) {
      state->gameObject().SetActive(owned);
      state->SetText(worn ? "WORN" : "WEAR");
      state->SetColor(worn ? kWornText : kWearText);
    }
  }
}

void UILooksPanel::OnLookClicked(Looks::Kind kind, size_t index) {
  const LookCatalogue::Look* look = LookOf({kind, index, {}});
  SaveManager* save = SaveManager::Instance();
  if (!look || !save) return;
  if (Looks::Owns(*look)) {
    PlayUISound("button");
    Looks::Wear(*look, kind);
  } else if (Balance() >= look->price) {
    PlayUISound("buy");
    // The coins go first and the look is added next, so Save runs after both, and listeners of the
    // event already find the look bought when they refresh.
    save->SetInt(SaveKey::CoinValue, Balance() - look->price);
    Looks::BuyAndWear(*look, kind);
    save->Save();  // bought with coins: kept at once, as a crowd member is
    EventManager::TriggerEvent(CustomEventType::OnCoinChange);
  } else {
    return;  // the dimmed price said so
  }
  // The crowd at the start line changes at once; waiting characters dress when they join.
  if (PlayersController* players = PlayersController::Instance())
    for (engine::GameObject* member : players->Live())
      if (auto* wearer = member->GetComponent<Player::PlayerLook>()) wearer->Wear();
  // Wearing a look already owned triggers no coin event, so the border and the WORN text move
  // here.
  Refresh();
}

void UILooksPanel::OnCoinChange(const EventPayload*) { Refresh(); }

void UILooksPanel::Show() {
  UIBase::Show();
  if (auto* button = _openButton.Get()) ScaleIn(*button);
}

void UILooksPanel::Hide() {
  UIBase::Hide();
  if (auto* button = _openButton.Get()) SnapOut(*button);
  Close();
}

void UILooksPanel::Open() {
  if (_isOpen) return;
  PlayUISound("button");
  _isOpen = true;
  Refresh();
  if (auto* first = _firstScreen.Get()) first->SetHeldBack(true);
  if (auto* panel = _panel.Get()) ScaleIn(*panel, true);
}

void UILooksPanel::OnDoneClick() {
  PlayUISound("button");
  Close();
}

void UILooksPanel::Close() {
  if (auto* panel = _panel.Get()) {
    // Stops a grow-in still running on the panel, which could otherwise scale it up again after
    // the snap.
    engine::Tweens::Kill(&panel->transform());
    SnapOut(*panel);
  }
  // The snap above also runs for a panel that was never opened, as when Hide calls this. The start
  // screen is released only if Open held it.
  if (!_isOpen) return;
  _isOpen = false;
  if (auto* first = _firstScreen.Get()) first->SetHeldBack(false);
}

}  // namespace UI
