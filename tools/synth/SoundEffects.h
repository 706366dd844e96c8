#pragma once

#include "tools/synth/Signal.h"

// The game's short sounds, each built from oscillators, noise and envelopes at
// 44.1 kHz and scaled to its own peak (all kept clear of clipping).
namespace synth {

// The light's cue. It is played at pitch 1 on green and 0.4 on red, and the game
// removes its player after the clip's own length, so at 0.4 only the first 40% is
// heard: the whole motif lives in that first 40% and the rest is silence.
Signal MakeRun();
Signal MakeGun();      // a dry shot: crack, body and a low thump, no tail
Signal MakeButton();   // a quiet wooden tick
Signal MakeWarning();  // the red warning: two quick rising ticks
Signal MakeBuy();      // a bright coin chime with a sparkle on top
Signal MakeVictory();  // a rising brass call landing on a held major chord
Signal MakeFight();    // a soft, low punch

constexpr double kRunMotifShare = 0.4;  // the part of "run" heard at pitch 0.4

}  // namespace synth
