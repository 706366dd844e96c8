#pragma once

#include "tools/synth/Noise.h"
#include "tools/synth/Signal.h"

#include <span>
#include <string_view>
#include <vector>

// The voices every sound is built from: additive tones (each partial its own
// frequency ratio, level and decay, so one routine makes bells, plucks, leads and
// brass) and noise-based drums. Partials above 0.45 of the sample rate are left
// out, so nothing aliases.
namespace synth {

double NoteHz(std::string_view name);  // "A4" is 440, "C#5", "Bb3"; equal temperament

struct Partial {
  double ratio = 1.0;  // frequency over the fundamental
  double amp = 1.0;    // linear level
  double decay = 0.0;  // time constant of its fade in seconds; 0 holds it
};

struct Tone {
  double start = 0.0;  // seconds into the signal
  double hz = 440.0;
  double length = 0.25;  // seconds held before the release
  float gain = 0.5f;
  double attack = 0.005;  // seconds
  double release = 0.05;  // seconds, after `length`
  double vibratoHz = 0.0;
  double vibratoDepth = 0.0;   // fraction of the frequency, e.g. 0.006
  double vibratoDelay = 0.12;  // seconds before the vibrato fades in
  double glideFromHz = 0.0;    // when set, the pitch slides from here to `hz`
  double glideTime = 0.0;      // seconds
  // Brightness: partial j (from 0) is scaled by b^j, b moving from `brightFrom`
  // to `brightTo` over `brightTime`; 1 and 1 leave the partials as they are.
  double brightFrom = 1.0;
  double brightTo = 1.0;
  double brightTime = 0.0;
};

void AddTone(Signal& out, const Tone& tone, std::span<const Partial> partials);

std::vector<Partial> SawPartials(int count, double decay = 0.0);
std::vector<Partial> PulsePartials(int count, double duty);  // 0.5 is a square
std::vector<Partial> TrianglePartials(int count);

// Drums: each hit starts at `at` seconds.
void AddKick(Signal& out, double at, float gain);
void AddSnare(Signal& out, double at, float gain, Noise& noise);
void AddHat(Signal& out, double at, float gain, bool open, Noise& noise);
void AddCrash(Signal& out, double at, float gain, double seconds, Noise& noise);

}  // namespace synth
