#pragma once
// What several screens do alike: show the stored coin balance, play an interface
// sound, and set the game's time scale.
#include <string>

namespace UI {

// The stored coin balance in decimals (0 when none is stored), read now: the screens
// keep no count of their own.
std::string CoinBalanceText();
// An interface sound ("button", "buy", "victory") at volume 1, pitch 1, no loop, at
// most two at once. Silent while the sound switch is off or without an audio manager.
void PlayUISound(const std::string& id);
// Through Core, which keeps the pause flag, when it runs; otherwise straight on the
// engine's clock, so a scene opened on its own still pauses and resumes.
void SetGameTimeScale(float value);

}  // namespace UI
