#pragma once

#include "tools/synth/Signal.h"

namespace synth {

// "Background": 16 bars at 120 beats a minute (32 s) of light, bouncing pop in C
// major: drums, a plucked bass, off-beat mallet chords, a soft pad and a square-wave
// tune with an echo. Rendered as a loop (every tail wraps into the first bar, the
// echo and the final filter run round the loop), so it repeats without a seam.
Signal MakeBackground();

constexpr int kMusicRate = 22050;
constexpr double kMusicBeatsPerMinute = 120.0;
constexpr int kMusicBars = 16;

}  // namespace synth
