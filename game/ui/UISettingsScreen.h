#pragma once
// The settings button, reachable before, during and after play, and the panel behind
// it with the sound and vibration switches. Opening the panel pauses the game (time
// scale 0) and forbids moving and starting; closing it resumes. A second after the
// level's first frame the panel closes itself once, which lets the waiting level go
// (time scale 1, "canMove" true). Esc opens and closes the panel like its buttons.
// On desktop the panel also restarts the level and quits the game.
#include <functional>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/UIBase.h"

namespace UI {

class UISettingsScreen : public UIBase {
  ENGINE_COMPONENT(UISettingsScreen)
 public:
  void Reflect(engine::FieldVisitor& v) override;

  void Initialize() override;  // hidden, buttons wired, switches lined up and asleep
  void Show() override;        // the panel up without pausing (nothing calls it in play)
  // Resumes the game, closes the panel and brings the settings button back, without
  // announcing anything (the controller's creation, a win, a loss).
  void Hide() override;

  // Open: "canMove" false, paused, panel in, switches awake, settings button away.
  void ShowSettings();
  // Close: resumed, "canMove" true, panel out, switches asleep, settings button back.
  void HideSettings();
  // The settings button grows in (when play starts).
  void ShowButton();
  // For a back control: resumes the game and runs OnClickButtonBack if set.
  void OnButtonBackClick();

  // The switch images that match _soundState and _vibrationState.
  void SetSoundState();
  void SetVibrationState();
  // Flip a switch, store it and apply it to the audio or the haptics.
  void ChangeSoundState();
  void ChangeVibrationState();

  // Click handlers.
  void OnSettingsButtonClick();
  void OnCloseSettings();
  void OnClickSoundButton();
  void OnClickVibrationButton();
  void OnClickRestartButton();  // the level again from its start, as the R key does
  void OnClickQuitButton();     // saves and ends the game, as closing the window does
  // The panel's two pages: the switches and buttons, and the player's options.
  void ShowOptionsPage();
  void ShowMainPage();
  bool IsOptionsPageShown() const;

  bool IsShow() const { return _isShow; }
  bool SoundState() const { return _soundState; }
  bool VibrationState() const { return _vibrationState; }

  std::function<void()> OnClickButtonBack;  // may be unset; nothing in the game sets it

 protected:
  void Start() override;   // reads the switches, shows them, and schedules the release
  void Update() override;  // Esc

 private:
  // The panel's snap-out, with the screen's easing.
  void ClosePanel();
  // The panel's own buttons, asleep while it is closed.
  void SetPanelButtonsEnabled(bool enabled);

  engine::Ref<engine::ui::RectTransform> _background;  // the panel
  engine::Ref<engine::ui::Button> _soundButton;        // the sound switch
  engine::Ref<engine::ui::Image> _soundOnImage;        // shown while sound is on
  engine::Ref<engine::ui::Image> _soundOffImage;       // shown while sound is off
  engine::Ref<engine::ui::Button> _vibrationButton;    // the vibration switch
  engine::Ref<engine::ui::Image> _vibrationOnImage;    // shown while vibration is on
  engine::Ref<engine::ui::Image> _vibrationOffImage;   // shown while vibration is off
  engine::Ref<engine::ui::Button> _settingsButton;     // opens the panel; away while it is open
  engine::Ref<engine::ui::Button> _closeButton;        // closes the panel
  engine::Ref<engine::ui::Button> _restartButton;      // restarts the level
  engine::Ref<engine::ui::Button> _quitButton;         // quits the game
  engine::Ref<engine::GameObject> _mainPage;           // the card with the switches and buttons
  engine::Ref<engine::GameObject> _optionsPage;        // the card with the player's options
  engine::Ref<engine::ui::Button> _optionsButton;      // on the main page: to the options
  engine::Ref<engine::ui::Button> _optionsBackButton;  // on the options page: back
  bool _isShow = false;                                // the panel is open
  bool _soundState = true;                             // sound on
  bool _vibrationState = true;                         // vibration on
};

}  // namespace UI
