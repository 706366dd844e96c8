#pragma once
// The win screen: pays 10 coins for every crowd member that reached the finish,
// shows the reward as "+" and the amount over a victory picture with a glow that
// spins and pulses, and goes on to the next level. It rates the win with one to
// three stars from the share of the crowd that set off (the crowd when play began)
// and reached the finish, shows the survivors out of that crowd and the best result
// kept for the level built, and says "New best!" when this win beats it. After the
// last authored level, the next button leads to the campaign's closing screen.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/EventPayload.h"
#include "game/ui/LevelRecord.h"
#include "game/ui/UIBase.h"
#include "game/ui/UICampaignScreen.h"

namespace UI {

class UIWinScreen : public UIBase {
  ENGINE_COMPONENT(UIWinScreen)
 public:
  static constexpr int32_t CoinsPerSurvivor = 10;

  void Reflect(engine::FieldVisitor& v) override;

  void Initialize() override;  // captions, hidden, the balance, the next button wired
  void Show() override;        // fanfare, picture and coins in, glow and backdrop up
  void Hide() override;        // everything out at once

  // Listener of OnWin: credits "playerValue" x 10 and announces the new balance;
  // rates the win and keeps it if it is the level's best.
  void OnWin(const EventPayload* payload);
  // Listeners that count the crowd that sets off: its size when play begins.
  void OnPlayerChange(const EventPayload* payload);
  void OnGameplayStart(const EventPayload* payload);
  // Listener of OnCoinChange (payload ignored): shows the stored balance.
  void OnCoinChange(const EventPayload* payload);
  // Adds `value` to the stored balance (held within the 32-bit range).
  void SaveCoin(int32_t value);
  // Click handler of _nextButton: the next level, by loading the scene again; after
  // the last authored level, the campaign's closing screen first.
  void OnNextButtonClick();
  // Click handler of _watchButton: asks the program to play this level's best run.
  void OnWatchButtonClick();

  // Set by the program where a player can watch (a window, not a playback): called
  // with the level number. Without it, or without a kept best run, no button shows.
  std::function<void(int)> OnWatchBestRun;
  std::filesystem::path bestRunFolder;  // the data folder the best runs are kept in

  const LevelRecord& Result() const { return _result; }  // of the last OnWin
  int32_t SetOff() const { return _setOff; }
  bool IsNewBest() const { return _isNewBest; }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  // Stars for `survivors`, the best kept for the level built, and their texts.
  void RateWin(int32_t survivors);

  engine::Ref<engine::ui::RectTransform> _coinHolder;       // the coin balance group
  engine::Ref<engine::ui::Text> _coinValueText;             // the coin balance
  engine::Ref<engine::ui::Button> _nextButton;              // goes on to the next level
  engine::Ref<engine::ui::RectTransform> _winImage;         // the victory picture
  engine::Ref<engine::ui::RectTransform> _glow;             // the glow behind it; carries an Image
  engine::Ref<engine::ui::RectTransform> _coinWinHolder;    // the coins won
  engine::Ref<engine::ui::Text> _coinWinText;               // "+" and the coins won
  engine::Ref<engine::ui::Image> _imageBackground;          // the dimming backdrop
  std::vector<engine::Ref<engine::ui::Image>> _stars;       // three, left to right
  engine::Ref<engine::ui::RectTransform> _survivorsHolder;  // the survivors group
  engine::Ref<engine::ui::Text> _survivorsText;             // "12 / 15"
  engine::Ref<engine::ui::RectTransform> _bestHolder;       // the best result group
  engine::Ref<engine::ui::Text> _bestLabel;                 // "BEST", or "New best!" when beaten
  std::vector<engine::Ref<engine::ui::Image>> _bestStars;   // the best's stars
  engine::Ref<engine::ui::Text> _bestText;                  // the best's survivors
  engine::Ref<UICampaignScreen> _campaignScreen;            // after the last authored level
  int32_t _crowd = 0;                                       // the crowd's size as last announced
  int32_t _setOff = 0;                                      // the crowd when play began
  bool _isStarted = false;                                  // play began (a second start counts nothing)
  LevelRecord _result;
  bool _isNewBest = false;
  engine::Ref<engine::ui::Button> _watchButton;  // "Watch best run"; may be unset
};

}  // namespace UI
