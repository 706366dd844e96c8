#pragma once
// The looks coins buy for the crowd, and the component that wears them.
//
// The catalogue, a data asset at "StaticData/Looks", lists crowd colours and hats,
// each with its price; the first of each is the game's own and free. What the player
// bought and wears is kept in the save by name (OwnedLooks, CrowdColor, CrowdHat), so
// it shows in every level and a save keeps its meaning when the catalogue grows.
//
// PlayerLook sits on the crowd member template. The colour is the body material's,
// a shared asset: setting it dresses every crowd member at once, while waiting
// characters keep their grey until they join (they wear the body material only from
// then on). The hat is one of the objects below `_hats`, named after it; a waiting
// character puts its hat on when it joins.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec4.hpp>

#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/render/Material.h"
#include "game/core/EventPayload.h"

struct LookCatalogue {
  static constexpr const char* Path = "StaticData/Looks";

  struct Look {
    std::string name;      // unique among colours and hats: the save keeps it
    int32_t price = 0;     // coins
    glm::vec4 color{1.f};  // a colour's body colour; a hat's picture tint in the shop
    std::string icon;      // a hat's picture in the shop (a UIIcon name)
    void Reflect(engine::FieldVisitor& v) { v("name", name)("price", price)("color", color)("icon", icon); }
  };
  std::vector<Look> colors;  // the first is the crowd's own
  std::vector<Look> hats;    // the first is none

  void Reflect(engine::FieldVisitor& v);
  const Look* FindColor(std::string_view name) const;
  const Look* FindHat(std::string_view name) const;
};

namespace Looks {

enum class Kind { Color, Hat };

// The catalogue of the running game; none without content (a scene on its own).
std::shared_ptr<const LookCatalogue> Catalogue();
// The look of `kind` worn now: the stored one, or the free first one when nothing
// (or a name the catalogue no longer has) is stored. None without a catalogue.
const LookCatalogue::Look* Worn(const LookCatalogue& catalogue, Kind kind);
// Whether the player may wear `look`: bought, or free.
bool Owns(const LookCatalogue::Look& look);
// Records `look` as bought and worn (in memory, like every setting). The caller has
// taken the coins.
void BuyAndWear(const LookCatalogue::Look& look, Kind kind);
void Wear(const LookCatalogue::Look& look, Kind kind);

}  // namespace Looks

namespace Player {

class PlayerLook : public engine::Component {
  ENGINE_COMPONENT(PlayerLook)
 public:
  void Reflect(engine::FieldVisitor& v) override;

  // Puts on what the save says: the crowd's colour and, unless still waiting, the hat.
  void Wear();
  const std::string& HatShown() const { return _hatShown; }

 protected:
  void Awake() override;  // wears the look; a waiting character leaves its hat off
  void OnEnable() override;
  void OnDisable() override;

 private:
  void OnAddPlayer(const EventPayload* payload);  // this character joined: its hat goes on
  void ShowHat(const std::string& name);

  std::shared_ptr<engine::Material> _bodyMaterial;  // shared by every crowd member's body
  engine::Ref<engine::GameObject> _hats;            // one child per hat, by the hat's name
  bool _isWaiting = false;                          // a waiting character that has not joined
  std::string _hatShown;                            // "" for none
};

}  // namespace Player
