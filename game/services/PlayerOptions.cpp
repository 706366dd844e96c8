/*
 * Reads and writes the player's options straight in the shared preference store and keeps no copy,
 * so a getter returns what was last stored. Setters for volume, run controls and text size store
 * first, then call the matching Apply helper, which reads the value back through the getters.
 * Reduce motion and the red warning are just stored and take effect when next asked for. The input
 * and text helpers need an engine, so their setters skip them while none is current.
 */
#include "game/services/PlayerOptions.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/ui/UiSystem.h"
#include "game/services/AudioManager.h"

namespace PlayerOptions {

namespace {

engine::PreferenceStore& Store() { return engine::PreferenceStore::Shared(); }

bool Flag(std::string_view key) { return Store().GetInt(key, 0) != 0; }

// Clamped on reading too, because the store may hold a number no setter wrote: 140 reads as 100,
// -5 as 0.
int Percent(std::string_view key) { return std::clamp(Store().GetInt(key, 100), 0, 100); }

engine::Engine* Current() { return engine::Engine::HasCurrent() ? &engine::Engine::Current() : nullptr; }

void ApplyVolumes() {
  // Dividing by 100.f turns 50 into a gain of 0.5; integer division would give 0 for anything
  // below 100.
  if (AudioManager* audio = AudioManager::Instance())
    audio->SetVolumeGains(MusicVolume() / 100.f, SoundVolume() / 100.f);
}

void ApplyInput(engine::Engine& engine) {
  if (auto* input = engine.Get<engine::InputSystem>()) {
    // A playback reads presses as they were recorded; the player's own options wait.
    if (input->IsPlayingBack()) return;
    // All three go over together, so a setter for one also renews the other two from the store.
    input->Settings().SetRunKey(RunKey());
    input->Settings().SetRunButton(RunButton());
    input->Settings().SetToggleToRun(ToggleToRun());
  }
}

void ApplyText(engine::Engine& engine) {
  if (auto* ui = engine.Get<engine::ui::UiSystem>()) ui->SetTextScale(LargeText() ? LargeTextScale : 1.f);
}

}  // namespace

int MusicVolume() { return Percent(MusicVolumeKey); }
int SoundVolume() { return Percent(SoundVolumeKey); }
bool ToggleToRun() { return Flag(ToggleToRunKey); }
bool ReduceMotion() { return Flag(ReduceMotionKey); }
bool RedWarning() { return Flag(RedWarningKey); }
bool LargeText() { return Store().GetString(TextSizeKey, "normal") == "large"; }

engine::Key RunKey() {
  const engine::Key key = engine::KeyFromName(Store().GetString(RunKeyKey, "Space"));
  // A stored key that may not be the run key reads as Space, so an edited preference cannot take
  // over a reserved key.
  return engine::InputState::CanBeRunKey(key) ? key : engine::Key::Space;
}

engine::GamepadButton RunButton() {
  const engine::GamepadButton button = engine::GamepadButtonFromName(Store().GetString(RunButtonKey, "a"));
  return engine::InputState::CanBeRunButton(button) ? button : engine::GamepadButton::South;
}

void SetMusicVolume(int percent) {
  Store().SetInt(MusicVolumeKey, std::clamp(percent, 0, 100));
  ApplyVolumes();
}

void SetSoundVolume(int percent) {
  Store().SetInt(SoundVolumeKey, std::clamp(percent, 0, 100));
  ApplyVolumes();
}

void SetToggleToRun(bool on) {
  Store().SetInt(ToggleToRunKey, on ? 1 : 0);
  if (engine::Engine* e = Current()) ApplyInput(*e);
}

bool SetRunKey(engine::Key key) {
  // Checked before storing, so a refused key leaves both the store and the live input as they
  // were.
  if (!engine::InputState::CanBeRunKey(key)) return false;
  Store().SetString(RunKeyKey, engine::KeyName(key));
  if (engine::Engine* e = Current()) ApplyInput(*e);
  return true;
}

bool SetRunButton(engine::GamepadButton button) {
  if (!engine::InputState::CanBeRunButton(button)) return false;
  Store().SetString(RunButtonKey, engine::GamepadButtonName(button));
  if (engine::Engine* e = Current()) ApplyInput(*e);
  return true;
}

void SetReduceMotion(bool on) { Store().SetInt(ReduceMotionKey, on ? 1 : 0); }
void SetRedWarning(bool on) { Store().SetInt(RedWarningKey, on ? 1 : 0); }

void SetLargeText(bool on) {
  Store().SetString(TextSizeKey, on ? "large" : "normal");
  if (engine::Engine* e = Current()) ApplyText(*e);
}

void Apply(engine::Engine& engine) {
  ApplyInput(engine);
  ApplyText(engine);
  ApplyVolumes();
}

}  // namespace PlayerOptions
