#pragma once
// The player's own options, kept in the preference store (apart from the save, so
// progress and taste are separate): music and sound volumes, toggle to run, the run
// key and the controller's run button, reduce motion, the red warning and the text size. Each reads its stored
// value with a default that plays the game as designed; a value out of range reads
// as the nearest allowed one. Apply() hands them to the parts that follow them.
#include <string_view>

#include "engine/input/GamepadButton.h"
#include "engine/input/Key.h"

namespace engine {
class Engine;
}

namespace PlayerOptions {

// Preference-store keys.
inline constexpr std::string_view MusicVolumeKey = "music_volume";    // 0..100, default 100
inline constexpr std::string_view SoundVolumeKey = "sound_volume";    // 0..100, default 100
inline constexpr std::string_view ToggleToRunKey = "toggle_to_run";   // 0 or 1, default 0
inline constexpr std::string_view RunKeyKey = "run_key";              // a key's name, default "Space"
inline constexpr std::string_view RunButtonKey = "run_button";        // SDL's button name, default "a"
inline constexpr std::string_view ReduceMotionKey = "reduce_motion";  // 0 or 1, default 0
inline constexpr std::string_view RedWarningKey = "red_warning";      // 0 or 1, default 0
inline constexpr std::string_view TextSizeKey = "text_size";          // "normal" or "large"

int MusicVolume();
int SoundVolume();
bool ToggleToRun();
engine::Key RunKey();
engine::GamepadButton RunButton();
bool ReduceMotion();
bool RedWarning();
bool LargeText();

void SetMusicVolume(int percent);
void SetSoundVolume(int percent);
void SetToggleToRun(bool on);
// False (and nothing stored) for a key that keeps its own job (Esc, R, the F-keys).
bool SetRunKey(engine::Key key);
// False (and nothing stored) for a button that keeps its own job (Start, the guide
// button, the D-pad).
bool SetRunButton(engine::GamepadButton button);
void SetReduceMotion(bool on);
void SetRedWarning(bool on);
void SetLargeText(bool on);

// How much larger every on-screen text is drawn with the large size.
inline constexpr float LargeTextScale = 1.25f;

// Puts the stored options into force in `engine`: the input's run key, run button and toggle,
// the interface's text size, the audio's volumes. The setters above apply their
// own option at once when an engine is current.
void Apply(engine::Engine& engine);

}  // namespace PlayerOptions
