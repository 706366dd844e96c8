/*
 * Turns look names stored in the save into catalogue entries and dresses a character in them.
 * BuyAndWear and Looks::Wear only write strings to the save; PlayerLook::Wear reads them back when
 * the component wakes and again when a waiting character joins. Ownership is checked on reading as
 * well as on buying, so a stored name alone is not enough to wear a look.
 */
#include "game/crowd/PlayerLook.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Resources.h"
#include "engine/core/Transform.h"
#include "game/core/EventManager.h"
#include "game/crowd/PlayerPickUp.h"
#include "game/save/SaveManager.h"

namespace {

// The result points into `looks`, so it is good only while that vector lives unchanged; an unknown
// name gives null.
const LookCatalogue::Look* Find(const std::vector<LookCatalogue::Look>& looks, std::string_view name) {
  auto it = std::find_if(looks.begin(), looks.end(), [name](const auto& look) { return look.name == name; });
  return it == looks.end() ? nullptr : &*it;
}

SaveKey KeyOf(Looks::Kind kind) { return kind == Looks::Kind::Color ? SaveKey::CrowdColor : SaveKey::CrowdHat; }

// The bought looks: names joined by commas.
std::vector<std::string> Owned() {
  std::vector<std::string> names;
  SaveManager* save = SaveManager::Instance();
  if (!save) return names;
  const std::string text = save->GetString(SaveKey::OwnedLooks, "");
  size_t start = 0;
  // With "Red,Cap" the first pass takes 0 to 3 and moves to 4, the second takes 4 to 7 and moves
  // to 8, past the size of 7, which ends the loop. Empty pieces are skipped, so an empty text
  // gives no names.
  while (start <= text.size()) {
    size_t end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) names.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

}  // namespace

void LookCatalogue::Reflect(engine::FieldVisitor& v) {
  v("colors", colors)("hats", hats);
  if (colors.empty()) v.Fail("colors", "expected at least the crowd's own colour");
  if (hats.empty()) v.Fail("hats", "expected at least the first entry, no hat");
  // One list for colours and hats together, because OwnedLooks stores bare names without their
  // kind.
  std::vector<std::string> names;
  for (const auto* list : {&colors, &hats})
    for (const Look& look : *list) {
      // A comma inside a name would make Owned() read it back as two names.
      if (look.name.empty() || look.name.find(',') != std::string::npos)
        v.Fail("name", "a look needs a name without commas");
      if (std::find(names.begin(), names.end(), look.name) != names.end())
        v.Fail("name", "two looks are named '" + look.name + "'");
      if (look.price < 0) v.Fail("price", "'" + look.name + "' has a negative price");
      names.push_back(look.name);
    }
}

const LookCatalogue::Look* LookCatalogue::FindColor(std::string_view name) const { return Find(colors, name); }
const LookCatalogue::Look* LookCatalogue::FindHat(std::string_view name) const { return Find(hats, name); }

namespace Looks {

std::shared_ptr<const LookCatalogue> Catalogue() {
  if (!engine::Engine::HasCurrent()) return nullptr;
  return engine::Engine::Current().Resources().TryLoad<LookCatalogue>(LookCatalogue::Path);
}

// The result points into `catalogue`, so the caller has to keep the catalogue alive while using
// it.
const LookCatalogue::Look* Worn(const LookCatalogue& catalogue, Kind kind) {
  const auto& looks = kind == Kind::Color ? catalogue.colors : catalogue.hats;
  if (looks.empty()) return nullptr;
  SaveManager* save = SaveManager::Instance();
  const std::string name = save ? save->GetString(KeyOf(kind), "") : "";
  const LookCatalogue::Look* worn = Find(looks, name);
  // A name bought elsewhere or dropped from the catalogue wears the game's own look.
  return worn && Owns(*worn) ? worn : &looks.front();
}

bool Owns(const LookCatalogue::Look& look) {
  // A free look counts as owned without a look at the save and is never written to OwnedLooks.
  if (look.price == 0) return true;
  const auto owned = Owned();
  return std::find(owned.begin(), owned.end(), look.name) != owned.end();
}

void BuyAndWear(const LookCatalogue::Look& look, Kind kind) {
  SaveManager* save = SaveManager::Instance();
  if (!save) return;
  // Keeps a name from being listed twice: buying Cap with "Red" stored gives "Red,Cap", and a
  // second call leaves the list alone and only wears it.
  if (!Owns(look)) {
    std::string text = save->GetString(SaveKey::OwnedLooks, "");
    save->SetString(SaveKey::OwnedLooks, text.empty() ? look.name : text + "," + look.name);
  }
  Wear(look, kind);
}

void Wear(const LookCatalogue::Look& look, Kind kind) {
  if (SaveManager* save = SaveManager::Instance()) save->SetString(KeyOf(kind), look.name);
}

}  // namespace Looks

namespace Player {

void PlayerLook::Reflect(engine::FieldVisitor& v) { v("_bodyMaterial", _bodyMaterial)("_hats", _hats); }

void PlayerLook::Awake() {
  // Its components are all in place before the first wakes: a pick-up makes it a
  // waiting character.
  _isWaiting = gameObject().GetComponent<PlayerPickUp>() != nullptr;
  // Has to come after `_isWaiting` is set, since Wear() leaves the hat off by it.
  Wear();
}

void PlayerLook::OnEnable() { EventManager::AddListener(CustomEventType::OnAddPlayer, this, &PlayerLook::OnAddPlayer); }

void PlayerLook::OnDisable() {
  EventManager::RemoveListener(CustomEventType::OnAddPlayer, this, &PlayerLook::OnAddPlayer);
}

void PlayerLook::Wear() {
  // Without a save (a scene on its own) the authored look stands.
  if (!SaveManager::Instance()) return;
  // Held to the end of the function, because `color` and `hat` point into it.
  auto catalogue = Looks::Catalogue();
  if (!catalogue) return;
  if (const auto* color = Looks::Worn(*catalogue, Looks::Kind::Color); color && _bodyMaterial)
    _bodyMaterial->SetColor(color->color);
  const auto* hat = Looks::Worn(*catalogue, Looks::Kind::Hat);
  // The first hat is none.
  ShowHat(_isWaiting || !hat || hat == &catalogue->hats.front() ? std::string() : hat->name);
}

void PlayerLook::OnAddPlayer(const EventPayload* payload) {
  if (!_isWaiting || !payload) return;
  // The event reaches every enabled PlayerLook; only the character it names goes on.
  if (payload->GetGameObject("gameObject") != &gameObject()) return;
  // Cleared before Wear(), which would otherwise leave the hat off; a repeated event then stops at
  // the first check.
  _isWaiting = false;
  Wear();
}

void PlayerLook::ShowHat(const std::string& name) {
  // Recorded even when there is no `_hats` object, so HatShown() tells the chosen name, not what
  // is visible.
  _hatShown = name;
  engine::GameObject* hats = _hats.Get();
  if (!hats) return;
  // Sets every child, so the former hat goes off in the same pass; a name that matches no child
  // leaves all of them off.
  for (engine::Transform* hat : hats->transform().Children())
    hat->gameObject().SetActive(!name.empty() && hat->gameObject().Name() == name);
}

}  // namespace Player
