/*
 * Three controls for the options page: an on/off switch, a volume slider and a button that rebinds
 * the run input. The values live in PlayerOptions; the controls read them afresh and write changes
 * straight back, so no copy can drift from the stored one. Awake connects each control to the
 * Button on its own object, and OnEnable redraws the caption from the current value. The slider
 * and the rebinding button also work in Update, one following a held pointer and the other waiting
 * for a press.
 */
#include "game/ui/UIOptions.h"

#include <algorithm>
#include <cmath>

#include <glm/mat3x3.hpp>

#include "engine/core/Engine.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "game/services/PlayerOptions.h"
#include "game/ui/UISupport.h"

namespace UI {

namespace {

// Maps the option's key to its getter. A new switch needs a branch here, one in WriteSwitch and an
// entry in the list UIOptionSwitch::Reflect accepts; without the first it would read as off.
bool ReadSwitch(const std::string& option) {
  if (option == PlayerOptions::ToggleToRunKey) return PlayerOptions::ToggleToRun();
  if (option == PlayerOptions::ReduceMotionKey) return PlayerOptions::ReduceMotion();
  if (option == PlayerOptions::RedWarningKey) return PlayerOptions::RedWarning();
  if (option == PlayerOptions::TextSizeKey) return PlayerOptions::LargeText();
  return false;
}

void WriteSwitch(const std::string& option, bool on) {
  if (option == PlayerOptions::ToggleToRunKey)
    PlayerOptions::SetToggleToRun(on);
  else if (option == PlayerOptions::ReduceMotionKey)
    PlayerOptions::SetReduceMotion(on);
  else if (option == PlayerOptions::RedWarningKey)
    PlayerOptions::SetRedWarning(on);
  else if (option == PlayerOptions::TextSizeKey)
    PlayerOptions::SetLargeText(on);
}

// Each control passes its own list, so a slider given a switch's key is reported while its fields
// are visited.
void CheckOption(engine::FieldVisitor& v, const std::string& option, std::initializer_list<std::string_view> allowed) {
  if (std::find(allowed.begin(), allowed.end(), option) == allowed.end())
    v.Fail("option", "not an option of this control");
}

// An unset label is skipped, so a control still works without one.
void SetText(const engine::Ref<engine::ui::Text>& text, std::string value) {
  if (auto* t = text.Get()) t->SetText(std::move(value));
}

// A controller button as the options page shows it: the face buttons by their place,
// with the letter SDL names them by.
std::string ButtonLabel(engine::GamepadButton button) {
  using engine::GamepadButton;
  switch (button) {
    case GamepadButton::South: return "SOUTH (A)";
    case GamepadButton::East: return "EAST (B)";
    case GamepadButton::West: return "WEST (X)";
    case GamepadButton::North: return "NORTH (Y)";
    case GamepadButton::Back: return "BACK";
    case GamepadButton::LeftStick: return "L STICK";
    case GamepadButton::RightStick: return "R STICK";
    case GamepadButton::LeftShoulder: return "L SHOULDER";
    case GamepadButton::RightShoulder: return "R SHOULDER";
    case GamepadButton::LeftTrigger: return "L TRIGGER";
    case GamepadButton::RightTrigger: return "R TRIGGER";
    // Buttons without a special caption fall back to the engine's own name.
    default: return std::string(engine::GamepadButtonName(button));
  }
}

}  // namespace

// ---------------------------------------------------------------- switch

void UIOptionSwitch::Reflect(engine::FieldVisitor& v) {
  v("option", _option)("_value", _value);
  CheckOption(v, _option,
              {PlayerOptions::ToggleToRunKey, PlayerOptions::ReduceMotionKey, PlayerOptions::RedWarningKey,
               PlayerOptions::TextSizeKey});
}

void UIOptionSwitch::Awake() {
  if (auto* button = gameObject().GetComponent<engine::ui::Button>()) button->onClick.Add(this, &UIOptionSwitch::Flip);
}

void UIOptionSwitch::OnEnable() { Show(); }

bool UIOptionSwitch::IsOn() const { return ReadSwitch(_option); }

// Inverts the stored value, not the caption, and Show then reads it back, so the label reports
// what PlayerOptions holds after the write.
void UIOptionSwitch::Flip() {
  PlayUISound("button");
  WriteSwitch(_option, !IsOn());
  Show();
}

void UIOptionSwitch::Show() {
  const bool on = IsOn();
  if (_option == PlayerOptions::TextSizeKey)
    SetText(_value, on ? "LARGE" : "NORMAL");
  else
    SetText(_value, on ? "ON" : "OFF");
}

// ---------------------------------------------------------------- slider

void UIOptionSlider::Reflect(engine::FieldVisitor& v) {
  v("option", _option)("_fill", _fill)("_value", _value);
  CheckOption(v, _option, {PlayerOptions::MusicVolumeKey, PlayerOptions::SoundVolumeKey});
}

// Every key but the music one is treated as sound, which is enough because Reflect accepts only
// these two.
int UIOptionSlider::Percent() const {
  return _option == PlayerOptions::MusicVolumeKey ? PlayerOptions::MusicVolume() : PlayerOptions::SoundVolume();
}

void UIOptionSlider::SetPercent(int percent) {
  // Update calls this on each frame of a press, so an unchanged value ends here without another
  // write or redraw.
  if (percent == Percent()) return;
  if (_option == PlayerOptions::MusicVolumeKey)
    PlayerOptions::SetMusicVolume(percent);
  else
    PlayerOptions::SetSoundVolume(percent);
  Show();
}

void UIOptionSlider::Awake() {
  if (auto* button = gameObject().GetComponent<engine::ui::Button>()) button->onStep.Add(this, &UIOptionSlider::Step);
}

void UIOptionSlider::OnEnable() { Show(); }

// One step is 5 points in the sign of `direction`; 98 stepped up is cut from 103 to 100, and 0
// stepped down stays 0.
void UIOptionSlider::Step(int direction) { SetPercent(std::clamp(Percent() + 5 * direction, 0, 100)); }

void UIOptionSlider::Update() {
  auto* button = gameObject().GetComponent<engine::ui::Button>();
  auto* rect = gameObject().GetComponent<engine::ui::RectTransform>();
  // Follows the pointer only while the button is held. The size is a divisor further down, so a
  // track not yet laid out or without width is left alone.
  if (!button || !rect || !button->IsPressed() || !rect->IsLaidOut() || rect->Size().x <= 0.f) return;
  // Where along the track the pointer is, in the track's own units.
  const glm::mat3 toLocal = glm::inverse(rect->LocalToScreen());
  const glm::vec2 pointer(toLocal * glm::vec3(engine::Input::PointerPosition(), 1.f));
  // The centre goes through the same inverse transform as the pointer, so the track's scale and
  // rotation on screen drop out of their difference.
  const glm::vec2 centre(toLocal * glm::vec3(rect->ScreenCenter(), 1.f));
  // On a track 200 units wide, a pointer 33 right of the centre gives 0.665; times 20 that is
  // 13.3, which rounds to 13 and sets 65 %. A pointer dragged past either end holds 0 or 100.
  const float fraction = std::clamp(0.5f + (pointer.x - centre.x) / rect->Size().x, 0.f, 1.f);
  // Steps of 5 %: easy to hit the same value again.
  SetPercent(static_cast<int>(std::lround(fraction * 20.f)) * 5);
}

void UIOptionSlider::Show() {
  const int percent = Percent();
  if (auto* fill = _fill.Get()) fill->SetFillAmount(percent / 100.f);
  SetText(_value, std::to_string(percent) + "%");
}

// ---------------------------------------------------------------- run key

void UIRunKeyButton::Reflect(engine::FieldVisitor& v) {
  v("device", _device)("_value", _value);
  if (_device != "keyboard" && !ForController()) v.Fail("device", "keyboard or controller");
}

void UIRunKeyButton::Awake() {
  if (auto* button = gameObject().GetComponent<engine::ui::Button>()) button->onClick.Add(this, &UIRunKeyButton::Click);
}

void UIRunKeyButton::OnEnable() {
  // A page opened again starts by showing the current binding, not by listening for a new one.
  _waiting = false;
  Show();
}

void UIRunKeyButton::OnDisable() { _waiting = false; }

void UIRunKeyButton::Click() {
  PlayUISound("button");
  // A second click while waiting calls the wait off and leaves the binding as it was.
  _waiting = !_waiting;
  // Remembered so that Update can skip the frame of this click.
  _clickFrame = engine::Time::FrameCount();
  Show();
}

void UIRunKeyButton::Update() {
  if (!_waiting) return;
  // A row pressed with Return or a controller button must not take that press itself.
  if (_clickFrame == engine::Time::FrameCount()) return;
  engine::InputSystem* input = engine::Input::System();
  if (!input) return;
  // Enter or the south button taken here must not click this row again as it comes up.
  const engine::InputState& state = input->State();
  // Looks at both devices whichever one this row is for, since either can press a focused row. It
  // runs before Take, while the row may still be waiting.
  if (state.FirstKeyDown() != engine::Key::Unknown || state.FirstGamepadButtonDown() != engine::GamepadButton::None)
    if (auto* ui = engine::Engine::Current().Get<engine::ui::UiSystem>()) ui->Focus().CancelPress();
  Take(state);
}

// Handles one frame of input while waiting. Escape is tested first, so it ends the wait on either
// kind of row and is never offered as a binding.
void UIRunKeyButton::Take(const engine::InputState& input) {
  // Esc (the controller's Start) gives up waiting; the keys and buttons that keep
  // their jobs are not taken.
  if (input.KeyDown(engine::Key::Escape)) {
    _waiting = false;
  } else if (ForController()) {
    const engine::GamepadButton button = input.FirstGamepadButtonDown();
    // Nothing pressed yet: stay waiting and leave the caption untouched.
    if (button == engine::GamepadButton::None) return;
    // The setter returns false for a button it refuses, and the row then keeps waiting for
    // another. The keyboard branch works the same way.
    if (PlayerOptions::SetRunButton(button)) _waiting = false;
  } else {
    const engine::Key key = input.FirstKeyDown();
    if (key == engine::Key::Unknown) return;
    if (PlayerOptions::SetRunKey(key)) _waiting = false;
  }
  // Reached after a cancel, an accepted press or a refused one; a refusal just shows the waiting
  // words again.
  Show();
}

void UIRunKeyButton::Show() {
  // The longest button names (L SHOULDER) just fit beside the label in large text;
  // the waiting words are no longer.
  if (ForController())
    SetText(_value, _waiting ? "PRESS ONE" : ButtonLabel(PlayerOptions::RunButton()));
  else
    SetText(_value, _waiting ? "PRESS A KEY" : std::string(engine::KeyName(PlayerOptions::RunKey())));
}

}  // namespace UI
