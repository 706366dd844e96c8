#pragma once

#include "tools/synth/Signal.h"

#include <filesystem>

namespace synth {

// Writes a signal as a mono 16-bit PCM WAV file, creating its folder. Returns
// false (after printing why) when the file cannot be written or would clip.
bool WriteWav(const std::filesystem::path& path, const Signal& signal);

}  // namespace synth
