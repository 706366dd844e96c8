#include "tools/synth/BackgroundMusic.h"

#include "tools/synth/Filters.h"
#include "tools/synth/Instruments.h"
#include "tools/synth/Noise.h"

#include <array>
#include <string>
#include <vector>

namespace synth {

namespace {

constexpr double kBeat = 60.0 / kMusicBeatsPerMinute;  // seconds
constexpr double kBar = 4.0 * kBeat;

struct Chord {
  const char* bass;                    // root, low
  const char* fifth;                   // the bass's fifth
  std::array<const char*, 3> voicing;  // mid-register triad for the mallets and pad
};

const Chord kC{"C3", "G2", {"E4", "G4", "C5"}};
const Chord kAm{"A2", "E2", {"E4", "A4", "C5"}};
const Chord kF{"F2", "C3", {"F4", "A4", "C5"}};
const Chord kG{"G2", "D3", {"D4", "G4", "B4"}};
const Chord kEm{"E2", "B2", {"E4", "G4", "B4"}};

// Bars 1-8 go round I-vi-IV-V twice; bars 9-16 lift to IV-V-iii-vi and come home
// through IV-V-I, ending on V so the loop falls back into the first C.
const std::array<const Chord*, kMusicBars> kProgression = {&kC, &kAm, &kF,  &kG,  &kC, &kAm, &kF, &kG,
                                                           &kF, &kG,  &kEm, &kAm, &kF, &kG,  &kC, &kG};

struct MelodyNote {
  const char* note;
  double beat;   // within the bar
  double beats;  // length
};

const std::array<std::vector<MelodyNote>, kMusicBars> kMelody = {{
    {{"G5", 0, .5}, {"E5", .5, .5}, {"G5", 1, .5}, {"C6", 1.5, 1}, {"A5", 3, .5}, {"G5", 3.5, .5}},
    {{"E5", 0, 1}, {"C5", 1, .5}, {"D5", 1.5, .5}, {"E5", 2, 1.5}},
    {{"A5", 0, .5}, {"F5", .5, .5}, {"A5", 1, .5}, {"C6", 1.5, 1}, {"C6", 3, .5}, {"D6", 3.5, .5}},
    {{"B5", 0, 1}, {"G5", 1, .5}, {"A5", 1.5, .5}, {"B5", 2, 1}, {"D6", 3, 1}},
    {{"G5", 0, .5}, {"E5", .5, .5}, {"G5", 1, .5}, {"C6", 1.5, 1}, {"A5", 3, .5}, {"G5", 3.5, .5}},
    {{"E5", 0, 1}, {"C5", 1, .5}, {"D5", 1.5, .5}, {"E5", 2, .5}, {"G5", 2.5, .5}, {"A5", 3, 1}},
    {{"A5", 0, .5},
     {"F5", .5, .5},
     {"A5", 1, .5},
     {"C6", 1.5, .5},
     {"F6", 2, .5},
     {"E6", 2.5, .5},
     {"D6", 3, .5},
     {"C6", 3.5, .5}},
    {{"B5", 0, .5}, {"C6", .5, .5}, {"D6", 1, 1}, {"B5", 2, .5}, {"G5", 2.5, .5}, {"A5", 3, .5}, {"B5", 3.5, .5}},
    {{"C6", 0, 1.5}, {"A5", 1.5, .5}, {"C6", 2, .5}, {"D6", 2.5, .5}, {"C6", 3, 1}},
    {{"B5", 0, 1.5}, {"G5", 1.5, .5}, {"B5", 2, .5}, {"D6", 2.5, .5}, {"B5", 3, 1}},
    {{"G5", 0, 1}, {"E5", 1, .5}, {"G5", 1.5, .5}, {"B5", 2, 1}, {"G5", 3, .5}, {"A5", 3.5, .5}},
    {{"C6", 0, 1.5}, {"B5", 1.5, .5}, {"A5", 2, 2}},
    {{"A5", 0, .5}, {"C6", .5, .5}, {"F6", 1, 1}, {"E6", 2, .5}, {"D6", 2.5, .5}, {"C6", 3, 1}},
    {{"D6", 0, .5}, {"B5", .5, .5}, {"G5", 1, 1}, {"A5", 2, .5}, {"B5", 2.5, .5}, {"D6", 3, 1}},
    {{"E6", 0, 1.5}, {"D6", 1.5, .5}, {"C6", 2, 2}},
    {{"G5", 1, .5}, {"A5", 1.5, .5}, {"B5", 2, .5}, {"A5", 2.5, .5}, {"B5", 3, .5}, {"D6", 3.5, .5}},
}};

void AddDrums(Signal& out) {
  Noise noise(0xd2a5);
  for (int bar = 0; bar < kMusicBars; ++bar) {
    double t0 = bar * kBar;
    bool turnaround = bar % 8 == 7;  // the last bar of each eight gets a fill
    AddKick(out, t0, 0.65f);
    AddKick(out, t0 + 2 * kBeat, 0.65f);
    if (bar % 4 == 3) AddKick(out, t0 + 3.5 * kBeat, 0.45f);
    AddSnare(out, t0 + kBeat, 0.32f, noise);
    if (turnaround) {
      for (int i = 0; i < 4; ++i) AddSnare(out, t0 + (3.0 + 0.25 * i) * kBeat, 0.16f + 0.06f * i, noise);
    } else {
      AddSnare(out, t0 + 3 * kBeat, 0.32f, noise);
    }
    for (int eighth = 0; eighth < 8; ++eighth) {
      bool offBeat = eighth % 2 == 1;
      bool open = turnaround && eighth == 7;
      AddHat(out, t0 + eighth * 0.5 * kBeat, offBeat ? 0.10f : 0.055f, open, noise);
    }
  }
}

void AddBass(Signal& out) {
  // Saw partials that fade faster the higher they are: a round pluck.
  const std::vector<Partial> pluck = SawPartials(14, 0.5);
  // Eighth-note steps: root, rest, octave, root, fifth, rest, octave, fifth.
  enum Step { Rest, Root, Octave, Fifth };
  const Step pattern[8] = {Root, Rest, Octave, Root, Fifth, Rest, Octave, Fifth};
  for (int bar = 0; bar < kMusicBars; ++bar) {
    const Chord& chord = *kProgression[bar];
    for (int eighth = 0; eighth < 8; ++eighth) {
      if (pattern[eighth] == Rest) continue;
      Tone tone;
      tone.start = bar * kBar + eighth * 0.5 * kBeat;
      tone.hz = NoteHz(pattern[eighth] == Fifth ? chord.fifth : chord.bass) * (pattern[eighth] == Octave ? 2.0 : 1.0);
      tone.length = 0.19;
      tone.release = 0.04;
      tone.attack = 0.004;
      tone.gain = eighth == 0 ? 0.42f : 0.34f;
      AddTone(out, tone, pluck);
    }
  }
}

void AddMallets(Signal& out) {
  // A marimba-like bar: the fundamental and a quickly fading fourth partial.
  const std::vector<Partial> mallet = {{1.0, 1.0, 0.2}, {4.0, 0.25, 0.03}, {9.9, 0.06, 0.012}};
  for (int bar = 0; bar < kMusicBars; ++bar) {
    for (int beat = 0; beat < 4; ++beat) {
      for (const char* note : kProgression[bar]->voicing) {
        Tone tone;
        tone.start = bar * kBar + (beat + 0.5) * kBeat;
        tone.hz = NoteHz(note);
        tone.length = 0.16;
        tone.release = 0.06;
        tone.attack = 0.002;
        tone.gain = 0.14f;
        AddTone(out, tone, mallet);
      }
    }
  }
}

void AddPad(Signal& out) {
  // Two slightly detuned soft voices per chord note, swelling in and out under the bar.
  const std::vector<Partial> soft = {{1.0, 1.0, 0.0}, {2.0, 0.3, 0.0}, {3.0, 0.12, 0.0}, {4.0, 0.05, 0.0}};
  for (int bar = 0; bar < kMusicBars; ++bar) {
    for (const char* note : kProgression[bar]->voicing) {
      for (double detune : {0.997, 1.003}) {
        Tone tone;
        tone.start = bar * kBar;
        tone.hz = NoteHz(note) * 0.5 * detune;
        tone.length = kBar - 0.25;
        tone.attack = 0.35;
        tone.release = 0.4;
        tone.gain = 0.028f;
        AddTone(out, tone, soft);
      }
    }
  }
}

Signal MakeLead() {
  Signal lead(kMusicRate, kMusicBars * kBar, true);
  const std::vector<Partial> square = PulsePartials(15, 0.5);
  for (int bar = 0; bar < kMusicBars; ++bar) {
    for (const MelodyNote& n : kMelody[bar]) {
      Tone tone;
      tone.start = bar * kBar + n.beat * kBeat;
      tone.hz = NoteHz(n.note);
      tone.length = n.beats * kBeat - 0.04;  // a breath between notes
      tone.attack = 0.012;
      tone.release = 0.06;
      tone.gain = 0.14f;
      tone.vibratoHz = 5.5;
      tone.vibratoDepth = n.beats >= 1.0 ? 0.005 : 0.0;
      tone.vibratoDelay = 0.18;
      tone.brightFrom = 0.85;
      tone.brightTo = 0.7;  // bright at the start of each note, mellower as it holds
      tone.brightTime = 0.15;
      AddTone(lead, tone, square);
    }
  }
  return lead;
}

// A dotted-eighth echo taken round the loop, so the repeats of the last notes land
// at the start of the first bar.
void AddEcho(Signal& out, const Signal& dry, double delaySeconds, float wet, float feedback, int repeats) {
  long long delay = static_cast<long long>(std::llround(delaySeconds * dry.Rate()));
  long long size = static_cast<long long>(dry.Size());
  float gain = wet;
  for (int k = 1; k <= repeats; ++k, gain *= feedback) {
    for (long long n = 0; n < size; ++n) out.Add(n + k * delay, gain * dry[static_cast<std::size_t>(n)]);
  }
}

// Removes any DC offset. The filter runs round the loop once to settle, then again
// to write, so its state at the end matches its state at the start.
void BlockDc(Signal& s) {
  OnePole low(12.0, s.Rate());
  for (std::size_t i = 0; i < s.Size(); ++i) low.LowPass(s[i]);
  for (std::size_t i = 0; i < s.Size(); ++i) s[i] -= low.LowPass(s[i]);
}

}  // namespace

Signal MakeBackground() {
  Signal mix(kMusicRate, kMusicBars * kBar, true);
  AddDrums(mix);
  AddBass(mix);
  AddMallets(mix);
  AddPad(mix);
  Signal lead = MakeLead();
  mix.MixIn(lead, 1.0f);
  AddEcho(mix, lead, 0.75 * kBeat, 0.3f, 0.4f, 5);
  BlockDc(mix);
  mix.NormalizePeak(0.7f);
  return mix;
}

}  // namespace synth
