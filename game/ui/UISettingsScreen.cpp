#include "game/ui/UISettingsScreen.h"

#include <spdlog/spdlog.h>

#include "engine/core/Engine.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/Haptics.h"
#include "engine/ui/UiTweens.h"
#include "game/core/EventManager.h"
#include "game/save/SaveManager.h"
#include "game/services/AudioManager.h"
#include "game/ui/UILooksPanel.h"
#include "game/ui/UISupport.h"

namespace UI {

namespace {

void ShowPair(bool on, engine::ui::Image* onImage, engine::ui::Image* offImage) {
  if (onImage) onImage->SetEnabled(on);
  if (offImage) offImage->SetEnabled(!on);
}

void SetButtonEnabled(const engine::Ref<engine::ui::Button>& button, bool enabled) {
  if (auto* b = button.Get()) b->SetEnabled(enabled);
}

void RaiseSettings(bool canMove) {
  // With toggle to run the crowd's pointer stays down after the press that reached
  // the panel; the panel lets it go, as a lifted finger would be.
  engine::Input::ReleaseToggledPointer();
  EventPayload payload{{"canMove", canMove}};
  EventManager::TriggerEvent(CustomEventType::OnSettings, payload);
}

}  // namespace

void UISettingsScreen::Reflect(engine::FieldVisitor& v) {
  UIBase::Reflect(v);
  v("_background", _background)("_soundButton", _soundButton)("_soundOnImage", _soundOnImage)(
      "_soundOffImage", _soundOffImage)("_vibrationButton", _vibrationButton)("_vibrationOnImage", _vibrationOnImage)(
      "_vibrationOffImage", _vibrationOffImage)("_settingsButton", _settingsButton)("_closeButton", _closeButton)(
      "_restartButton", _restartButton)("_quitButton", _quitButton)("_mainPage", _mainPage)(
      "_optionsPage", _optionsPage)("_optionsButton", _optionsButton)("_optionsBackButton", _optionsBackButton);
}

void UISettingsScreen::Initialize() {
  UIBase::Initialize();
  if (auto* b = _closeButton.Get()) b->onClick.Add(this, &UISettingsScreen::OnCloseSettings);
  if (auto* b = _settingsButton.Get()) b->onClick.Add(this, &UISettingsScreen::OnSettingsButtonClick);
  if (auto* b = _soundButton.Get()) b->onClick.Add(this, &UISettingsScreen::OnClickSoundButton);
  if (auto* b = _vibrationButton.Get()) b->onClick.Add(this, &UISettingsScreen::OnClickVibrationButton);
  if (auto* b = _restartButton.Get()) b->onClick.Add(this, &UISettingsScreen::OnClickRestartButton);
  if (auto* b = _quitButton.Get()) b->onClick.Add(this, &UISettingsScreen::OnClickQuitButton);
  if (auto* b = _optionsButton.Get()) b->onClick.Add(this, &UISettingsScreen::ShowOptionsPage);
  if (auto* b = _optionsBackButton.Get()) b->onClick.Add(this, &UISettingsScreen::ShowMainPage);
  // The switches line up on their anchors. These two follow the time scale; taking no
  // time, they land on the next tween step whatever it is.
  for (auto* button : {_soundButton.Get(), _vibrationButton.Get()})
    if (button)
      if (auto* rect = button->gameObject().GetComponent<engine::ui::RectTransform>())
        engine::ui::AnchorMoveX(*rect, 0.f, 0.f);
  // Asleep while the panel is closed.
  SetPanelButtonsEnabled(false);
}

void UISettingsScreen::Start() {
  if (SaveManager* save = SaveManager::Instance()) {
    _soundState = save->GetBool(SaveKey::SoundState, true);
    _vibrationState = save->GetBool(SaveKey::VibrationState, true);
  }
  SetSoundState();
  SetVibrationState();
  // The level waits frozen until this first close, a second of real time from now.
  engine::Ref<UISettingsScreen> self(this);
  engine::Tweens::DelayedCall(
      1.f,
      [self] {
        if (UISettingsScreen* screen = self.Get()) screen->HideSettings();
      },
      true)
      ->SetTarget(this);
}

void UISettingsScreen::Update() {
  if (!engine::Input::KeyDown(engine::Key::Escape)) return;
  if (_isShow) {
    OnCloseSettings();
    return;
  }
  // Esc backs out of the open looks panel as DONE does; the mouse cannot reach the
  // settings button under it either.
  for (UILooksPanel* looks : gameObject().GetEngine().Components<UILooksPanel>().Each()) {
    if (!looks->IsOpen()) continue;
    looks->OnDoneClick();
    return;
  }
  OnSettingsButtonClick();
}

void UISettingsScreen::Show() {
  UIBase::Show();
  spdlog::info("show");
  if (auto* panel = _background.Get()) ScaleIn(*panel, true);
  if (auto* button = _settingsButton.Get()) ScaleTo(button->transform(), 0.f, _durationAnim);
}

void UISettingsScreen::Hide() {
  UIBase::Hide();
  SetGameTimeScale(1.f);
  ClosePanel();
  if (auto* button = _settingsButton.Get()) ScaleIn(*button);
}

void UISettingsScreen::ShowSettings() {
  RaiseSettings(false);
  SetGameTimeScale(0.f);
  _isShow = true;
  if (auto* panel = _background.Get()) ScaleIn(*panel, true);
  SetPanelButtonsEnabled(true);
  if (auto* button = _settingsButton.Get()) ScaleTo(button->transform(), 0.f, _durationAnim);
}

void UISettingsScreen::HideSettings() {
  SetGameTimeScale(1.f);
  RaiseSettings(true);
  _isShow = false;
  ClosePanel();
  SetPanelButtonsEnabled(false);
  if (auto* button = _settingsButton.Get()) ScaleIn(*button);
}

void UISettingsScreen::SetPanelButtonsEnabled(bool enabled) {
  for (auto* button : {&_soundButton, &_vibrationButton, &_restartButton, &_quitButton, &_optionsButton})
    SetButtonEnabled(*button, enabled);
}

void UISettingsScreen::ShowOptionsPage() {
  PlayUISound("button");
  if (auto* page = _mainPage.Get()) page->SetActive(false);
  if (auto* page = _optionsPage.Get()) page->SetActive(true);
}

void UISettingsScreen::ShowMainPage() {
  if (IsOptionsPageShown()) PlayUISound("button");
  if (auto* page = _optionsPage.Get()) page->SetActive(false);
  if (auto* page = _mainPage.Get()) page->SetActive(true);
}

bool UISettingsScreen::IsOptionsPageShown() const {
  auto* page = _optionsPage.Get();
  return page && page->ActiveSelf();
}

void UISettingsScreen::ClosePanel() {
  // The next opening starts on the main page; the options page sleeps with the panel.
  if (auto* page = _optionsPage.Get()) page->SetActive(false);
  if (auto* page = _mainPage.Get()) page->SetActive(true);
  auto* panel = _background.Get();
  if (!panel) return;
  // Also while it still grows in: a grow left running would open it again over a
  // game that runs.
  engine::Tweens::Kill(&panel->transform());
  ScaleTo(panel->transform(), 0.f, 0.f, _animType);
}

void UISettingsScreen::ShowButton() {
  if (auto* button = _settingsButton.Get()) ScaleIn(*button);
}

void UISettingsScreen::OnButtonBackClick() {
  SetGameTimeScale(1.f);
  if (OnClickButtonBack) OnClickButtonBack();
}

void UISettingsScreen::SetSoundState() { ShowPair(_soundState, _soundOnImage.Get(), _soundOffImage.Get()); }

void UISettingsScreen::SetVibrationState() {
  ShowPair(_vibrationState, _vibrationOnImage.Get(), _vibrationOffImage.Get());
}

void UISettingsScreen::ChangeSoundState() {
  _soundState = !_soundState;
  SetSoundState();
  if (SaveManager* save = SaveManager::Instance()) save->SetBool(SaveKey::SoundState, _soundState);
  if (AudioManager* audio = AudioManager::Instance()) audio->SetAudioActive(_soundState);
}

void UISettingsScreen::ChangeVibrationState() {
  _vibrationState = !_vibrationState;
  SetVibrationState();
  if (SaveManager* save = SaveManager::Instance()) save->SetBool(SaveKey::VibrationState, _vibrationState);
  engine::Haptics::Shared().SetHapticsEnabled(_vibrationState);
}

void UISettingsScreen::OnClickSoundButton() {
  // After the switch, so the click is heard only when sound has just come on.
  ChangeSoundState();
  PlayUISound("button");
}

void UISettingsScreen::OnClickVibrationButton() {
  PlayUISound("button");
  ChangeVibrationState();
}

void UISettingsScreen::OnClickRestartButton() {
  PlayUISound("button");
  engine::SceneManagement::LoadScene(engine::SceneManagement::ActiveSceneBuildIndex());
}

void UISettingsScreen::OnClickQuitButton() {
  PlayUISound("button");
  // The program's loop ends and sends the application quit, which writes the save.
  gameObject().GetEngine().RequestQuit();
}

void UISettingsScreen::OnSettingsButtonClick() {
  PlayUISound("button");
  ShowSettings();
}

void UISettingsScreen::OnCloseSettings() {
  PlayUISound("button");
  HideSettings();
}

}  // namespace UI
