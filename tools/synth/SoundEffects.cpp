#include "tools/synth/SoundEffects.h"

#include "tools/synth/Filters.h"
#include "tools/synth/Instruments.h"
#include "tools/synth/Noise.h"

#include <cmath>
#include <numbers>

namespace synth {

namespace {

constexpr int kRate = 44100;
constexpr double kTau = 2.0 * std::numbers::pi;

// A sine that starts at `fromHz` and falls exponentially to `toHz`; the heart of a thump.
void AddSweep(Signal& out, double at, double seconds, double fromHz, double toHz, double sweepTime, double attack,
              double decay, float gain) {
  const long long first = static_cast<long long>(std::llround(at * out.Rate()));
  const int count = static_cast<int>(seconds * out.Rate());
  double phase = 0.0;
  for (int n = 0; n < count; ++n) {
    double t = static_cast<double>(n) / out.Rate();
    double hz = toHz + (fromHz - toHz) * std::exp(-t / sweepTime);
    double env = std::min(1.0, t / attack) * std::exp(-t / decay);
    out.Add(first + n, static_cast<float>(gain * env * std::sin(kTau * phase)));
    phase += hz / out.Rate();
  }
}

// Filtered noise with an attack and an exponential fade.
template <typename Filter>
void AddNoiseBurst(Signal& out, double at, double seconds, double attack, double decay, float gain, Filter filter,
                   Noise& noise) {
  const long long first = static_cast<long long>(std::llround(at * out.Rate()));
  const int count = static_cast<int>(seconds * out.Rate());
  for (int n = 0; n < count; ++n) {
    double t = static_cast<double>(n) / out.Rate();
    double env = std::min(1.0, t / attack) * std::exp(-t / decay);
    out.Add(first + n, static_cast<float>(gain * env * filter(noise.Next())));
  }
}

}  // namespace

Signal MakeRun() {
  // Three rising bell strokes on an open fourth and fifth (A4, D5, A5): quick and
  // bright at pitch 1, a slow, low toll at 0.4, where the under-octave hum becomes
  // a rumble. No third, so neither speed makes it sound wrong.
  constexpr double kMotif = 0.45;  // seconds
  Signal out(kRate, kMotif / kRunMotifShare);
  const std::vector<Partial> bell = {
      {0.5, 0.22, 0.30},  {1.0, 1.00, 0.32},  {2.0, 0.30, 0.16},
      {2.76, 0.35, 0.10}, {5.40, 0.16, 0.05}, {8.93, 0.08, 0.025},
  };
  const char* notes[] = {"A4", "D5", "A5"};
  for (int i = 0; i < 3; ++i) {
    Tone tone;
    tone.start = 0.09 * i;
    tone.hz = NoteHz(notes[i]);
    tone.attack = 0.003;
    tone.length = kMotif - 0.05 - tone.start;
    tone.release = 0.05;
    tone.gain = 0.45f + 0.1f * i;
    AddTone(out, tone, bell);
  }
  out.FadeToSilence(kMotif - 0.06, kMotif);
  out.NormalizePeak(0.85f);
  return out;
}

Signal MakeGun() {
  Signal out(kRate, 0.4);
  Noise noise(0x6a11);
  Biquad crack(Biquad::Kind::HighPass, 1800.0, 0.7, kRate);
  AddNoiseBurst(
      out, 0.0, 0.12, 0.0005, 0.010, 1.0f, [&](float x) { return crack.Process(x); }, noise);
  Biquad body(Biquad::Kind::LowPass, 900.0, 0.9, kRate);
  AddNoiseBurst(
      out, 0.0, 0.3, 0.001, 0.045, 1.6f, [&](float x) { return body.Process(x); }, noise);
  AddSweep(out, 0.0, 0.3, 140.0, 45.0, 0.025, 0.001, 0.055, 0.8f);
  out.FadeToSilence(0.26, 0.34);
  out.NormalizePeak(0.89f);
  return out;
}

Signal MakeButton() {
  Signal out(kRate, 0.07);
  Noise noise(0xb077);
  AddSweep(out, 0.0, 0.06, 2600.0, 2300.0, 0.01, 0.0004, 0.005, 0.6f);
  AddSweep(out, 0.0, 0.06, 1250.0, 1150.0, 0.01, 0.0004, 0.009, 0.4f);
  Biquad tick(Biquad::Kind::HighPass, 3000.0, 0.7, kRate);
  AddNoiseBurst(
      out, 0.0, 0.02, 0.0002, 0.0015, 0.6f, [&](float x) { return tick.Process(x); }, noise);
  out.FadeToSilence(0.045, 0.07);
  out.NormalizePeak(0.35f);  // a quiet click, played at full volume
  return out;
}

Signal MakeWarning() {
  // Two quick ticks, the second higher: short enough to sit inside the last 0.6 s of
  // green, and rising, so it reads as "about to change", not as a click.
  Signal out(kRate, 0.3);
  AddSweep(out, 0.0, 0.08, 1400.0, 1900.0, 0.06, 0.002, 0.03, 0.5f);
  AddSweep(out, 0.14, 0.1, 1900.0, 2600.0, 0.07, 0.002, 0.04, 0.6f);
  out.FadeToSilence(0.25, 0.3);
  out.NormalizePeak(0.5f);
  return out;
}

Signal MakeBuy() {
  Signal out(kRate, 0.9);
  const std::vector<Partial> coin = {{1.0, 1.0, 0.35}, {2.0, 0.45, 0.15}, {3.0, 0.22, 0.08}, {4.2, 0.18, 0.05}};
  const char* notes[] = {"C6", "E6", "G6", "C7"};
  for (int i = 0; i < 4; ++i) {
    Tone tone;
    tone.start = 0.055 * i;
    tone.hz = NoteHz(notes[i]);
    tone.attack = 0.002;
    tone.length = i == 3 ? 0.5 : 0.25;
    tone.release = i == 3 ? 0.12 : 0.05;
    tone.gain = i == 3 ? 0.5f : 0.35f;
    if (i == 3) {
      tone.vibratoHz = 7.0;
      tone.vibratoDepth = 0.004;
    }
    AddTone(out, tone, coin);
  }
  // A sprinkle of high glints over the last note.
  Noise noise(0xc015);
  for (int i = 0; i < 14; ++i) {
    Tone glint;
    glint.start = noise.Uniform(0.17f, 0.6f);
    glint.hz = noise.Uniform(4500.0f, 8500.0f);
    glint.attack = 0.001;
    glint.length = 0.0;
    glint.release = 0.06;
    glint.gain = noise.Uniform(0.03f, 0.07f);
    const std::vector<Partial> ping = {{1.0, 1.0, 0.02}};
    AddTone(out, glint, ping);
  }
  out.FadeToSilence(0.78, 0.9);
  out.NormalizePeak(0.8f);
  return out;
}

Signal MakeVictory() {
  Signal out(kRate, 2.0);
  Noise noise(0x71c7);
  const std::vector<Partial> brass = SawPartials(30);
  auto horn = [&](double start, const char* note, double length, float gain, bool held) {
    Tone tone;
    tone.start = start;
    tone.hz = NoteHz(note);
    tone.length = length;
    tone.attack = 0.018;
    tone.release = held ? 0.25 : 0.04;
    tone.gain = gain;
    // Brass opens up as it is blown: the upper partials arrive after the fundamental.
    tone.brightFrom = 0.55;
    tone.brightTo = held ? 0.86 : 0.8;
    tone.brightTime = held ? 0.3 : 0.05;
    if (held) {
      tone.vibratoHz = 5.5;
      tone.vibratoDepth = 0.005;
      tone.vibratoDelay = 0.25;
    }
    AddTone(out, tone, brass);
  };
  // Rising call on the tonic triad, then the chord held.
  horn(0.00, "G4", 0.09, 0.16f, false);
  horn(0.12, "C5", 0.09, 0.16f, false);
  horn(0.24, "E5", 0.09, 0.17f, false);
  horn(0.36, "G5", 0.26, 0.18f, false);
  const double chordAt = 0.68;
  horn(chordAt, "C4", 1.05, 0.09f, true);
  horn(chordAt, "G4", 1.05, 0.09f, true);
  horn(chordAt, "E5", 1.05, 0.10f, true);
  horn(chordAt, "C6", 1.05, 0.14f, true);
  for (double at : {0.0, 0.12, 0.24, 0.36}) AddSnare(out, at, 0.22f, noise);
  AddKick(out, chordAt, 0.7f);
  AddCrash(out, chordAt, 0.16f, 1.2, noise);
  out.FadeToSilence(1.8, 2.0);
  out.NormalizePeak(0.85f);
  return out;
}

Signal MakeFight() {
  Signal out(kRate, 0.3);
  Noise noise(0xf197);
  AddSweep(out, 0.0, 0.3, 115.0, 48.0, 0.03, 0.004, 0.07, 1.0f);
  Biquad whump(Biquad::Kind::LowPass, 350.0, 0.8, kRate);
  AddNoiseBurst(
      out, 0.0, 0.25, 0.003, 0.035, 2.2f, [&](float x) { return whump.Process(x); }, noise);
  Biquad slap(Biquad::Kind::BandPass, 1200.0, 1.0, kRate);
  AddNoiseBurst(
      out, 0.002, 0.05, 0.001, 0.008, 0.3f, [&](float x) { return slap.Process(x); }, noise);
  out.FadeToSilence(0.22, 0.3);
  out.NormalizePeak(0.8f);
  return out;
}

}  // namespace synth
