#pragma once
// The shop's looks: a LOOKS button beside the buy button opens a panel with the
// crowd colours and hats of the catalogue, each with its price (dimmed while out of
// reach). A press on a look not yet bought pays for it and wears it; on one bought,
// wears it. The crowd standing at the start changes at once. While the panel is open
// the start screen takes no press.
#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/core/EventPayload.h"
#include "game/crowd/PlayerLook.h"
#include "game/ui/UIBase.h"
#include "game/ui/UIFirstScreen.h"

namespace UI {

class UILooksPanel : public UIBase {
  ENGINE_COMPONENT(UILooksPanel)
 public:
  void Reflect(engine::FieldVisitor& v) override;

  void Initialize() override;  // hidden, closed, one item per look of the catalogue
  void Show() override;        // the LOOKS button grows in
  void Hide() override;        // the button snaps out and the panel closes

  void Open();  // click handler of the LOOKS button
  void Close();
  void OnDoneClick();
  bool IsOpen() const { return _isOpen; }
  // A press on the look at `index` of `kind`: buys it if it can, and wears it.
  void OnLookClicked(Looks::Kind kind, size_t index);
  // Listener of OnCoinChange: the prices follow the balance.
  void OnCoinChange(const EventPayload* payload);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  struct Item {
    Looks::Kind kind;
    size_t index;
    engine::Ref<engine::GameObject> object;
  };
  void AddItems(Looks::Kind kind);
  void Refresh();
  const LookCatalogue::Look* LookOf(const Item& item) const;

  engine::Ref<engine::ui::Button> _openButton;       // LOOKS, on the start screen
  engine::Ref<engine::ui::RectTransform> _panel;     // the backdrop and its card
  engine::Ref<engine::ui::RectTransform> _colorRow;  // holds the colours' items
  engine::Ref<engine::ui::RectTransform> _hatRow;    // holds the hats' items
  engine::Ref<engine::ui::Button> _closeButton;      // DONE
  std::shared_ptr<engine::Template> _itemTemplate;   // one look's button
  engine::Ref<UIFirstScreen> _firstScreen;           // held back while the panel is open
  float _itemSpacing = 176.f;                        // canvas units between items' centres
  std::shared_ptr<const LookCatalogue> _catalogue;
  std::vector<Item> _items;
  bool _isOpen = false;
};

}  // namespace UI
