#pragma once
// What several screens do alike: show the stored coin balance, play an interface
// sound, set the game's time scale, and dim a price that is out of reach.
#include <string>

namespace engine {
class Transform;
}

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
// Draws every picture and label below `group` (not the group's own backdrop) faded
// when `dimmed`, fully opaque otherwise: a price the balance cannot pay.
void SetDimmed(engine::Transform& group, bool dimmed);
// Alpha of a dimmed price.
inline constexpr float DimmedAlpha = 0.38f;

}  // namespace UI
