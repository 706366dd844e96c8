/*
 * Mixes pitched tones and drum hits into a Signal, adding to what is already there. Each voice
 * converts its start time to a sample index, computes an envelope and a waveform sample by sample,
 * and hands the result to Signal::Add, which deals with samples beyond the ends. The pitched path
 * takes a table of partials, built here or by the caller. Noise-based drums draw from the caller's
 * generator, so the order of the calls decides which noise each hit receives.
 */
#include "tools/synth/Instruments.h"

#include "tools/synth/Filters.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

namespace synth {

namespace {
constexpr double kTau = 2.0 * std::numbers::pi;
}

double NoteHz(std::string_view name) {
  // Octave numbers change at C, not A, so A and B sit at the top of their octave.
  static constexpr int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
  if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') throw std::invalid_argument("bad note " + std::string(name));
  int semitone = kSemitone[name[0] - 'A'];
  std::size_t at = 1;
  if (name[at] == '#') {
    ++semitone;
    ++at;
  } else if (name[at] == 'b') {
    --semitone;
    ++at;
  }
  // A name with no digits after the accidental, such as "A#", makes stoi throw.
  int octave = std::stoi(std::string(name.substr(at)));
  // MIDI numbering, where A4 is 69. "Bb3" gives semitone 11 - 1 = 10, then 4 * 12 + 10 = 58, about
  // 233 Hz.
  int midi = (octave + 1) * 12 + semitone;
  return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

void AddTone(Signal& out, const Tone& tone, std::span<const Partial> partials) {
  const int rate = out.Rate();
  const double nyquistGuard = 0.45 * rate;
  const long long first = static_cast<long long>(std::llround(tone.start * rate));
  const long long count = static_cast<long long>(std::ceil((tone.length + tone.release) * rate));
  // Each partial's own decay, as a per-sample factor.
  std::vector<double> level(partials.size()), fall(partials.size());
  for (std::size_t p = 0; p < partials.size(); ++p) {
    level[p] = partials[p].amp;
    // Multiplying by this once per sample brings the level to 1/e after `decay` seconds.
    fall[p] = partials[p].decay > 0.0 ? std::exp(-1.0 / (partials[p].decay * rate)) : 1.0;
  }
  double phase = 0.0;  // cycles of the fundamental
  for (long long n = 0; n < count; ++n) {
    double t = static_cast<double>(n) / rate;
    double hz = tone.hz;
    // The slide is even in musical pitch, not in hertz: from 200 to 800 Hz it passes 400 at half
    // time.
    if (tone.glideFromHz > 0.0 && t < tone.glideTime)
      hz = tone.glideFromHz * std::pow(tone.hz / tone.glideFromHz, t / tone.glideTime);
    if (tone.vibratoDepth > 0.0 && t > tone.vibratoDelay) {
      double fadeIn = std::min(1.0, (t - tone.vibratoDelay) / 0.15);
      hz *= 1.0 + tone.vibratoDepth * fadeIn * std::sin(kTau * tone.vibratoHz * t);
    }
    double envelope = tone.attack > 0.0 ? std::min(1.0, t / tone.attack) : 1.0;
    if (t > tone.length) {
      // The floor avoids dividing by zero when there is no release. The cosine falls smoothly from
      // 1 to 0, and multiplying it in lets a note released during its attack fade from the level
      // it had reached.
      double r = (t - tone.length) / std::max(tone.release, 1e-6);
      envelope *= r >= 1.0 ? 0.0 : 0.5 * (1.0 + std::cos(std::numbers::pi * r));
    }
    double bright = tone.brightFrom;
    if (tone.brightTime > 0.0)
      bright += (tone.brightTo - tone.brightFrom) * std::min(1.0, t / tone.brightTime);
    else
      bright = tone.brightTo;
    double sample = 0.0;
    double brightScale = 1.0;
    for (std::size_t p = 0; p < partials.size(); ++p) {
      // Tested against the current pitch, since a glide or vibrato can carry a partial over the
      // limit mid-note. Its level keeps fading while it is left out.
      if (partials[p].ratio * hz < nyquistGuard)
        sample += level[p] * brightScale * std::sin(kTau * partials[p].ratio * phase);
      level[p] *= fall[p];
      // Brightness goes by position in the table, not by ratio: at 0.85 the third entry is scaled
      // by 0.7225.
      brightScale *= bright;
    }
    out.Add(first + n, static_cast<float>(tone.gain * envelope * sample));
    // Summing the phase keeps the wave continuous while the pitch moves; computing it as hz * t
    // would make it jump.
    phase += hz / rate;
  }
}

std::vector<Partial> SawPartials(int count, double decay) {
  std::vector<Partial> partials;
  // Higher partials fade sooner: with a decay of 0.5, the second takes 0.25 s and the tenth 0.05
  // s.
  for (int k = 1; k <= count; ++k) partials.push_back({double(k), 1.0 / k, decay > 0.0 ? decay / k : 0.0});
  return partials;
}

std::vector<Partial> PulsePartials(int count, double duty) {
  std::vector<Partial> partials;
  for (int k = 1; k <= count; ++k) {
    double amp = std::abs(std::sin(std::numbers::pi * k * duty)) / k;
    // Drops harmonics that cancel out. A duty of 0.5 loses the even ones, so a count of 15 yields
    // 8 partials.
    if (amp > 1e-6) partials.push_back({double(k), amp, 0.0});
  }
  return partials;
}

std::vector<Partial> TrianglePartials(int count) {
  std::vector<Partial> partials;
  // `count` is the highest harmonic allowed, not the number returned: 7 gives 1, 3, 5 and 7.
  for (int k = 1; k <= count; k += 2) partials.push_back({double(k), 1.0 / (k * k), 0.0});
  return partials;
}

void AddKick(Signal& out, double at, float gain) {
  // A sine whose pitch falls fast from a knock to a low thud.
  const int rate = out.Rate();
  const long long first = static_cast<long long>(std::llround(at * rate));
  const int count = static_cast<int>(0.35 * rate);
  double phase = 0.0;
  for (int n = 0; n < count; ++n) {
    double t = static_cast<double>(n) / rate;
    // Starts at 158 Hz and settles towards 48; after 0.03 s it is near 88.
    double hz = 48.0 + 110.0 * std::exp(-t / 0.03);
    double env = std::min(1.0, t / 0.002) * std::exp(-t / 0.11);
    out.Add(first + n, static_cast<float>(gain * env * std::sin(kTau * phase)));
    phase += hz / rate;
  }
}

void AddSnare(Signal& out, double at, float gain, Noise& noise) {
  const int rate = out.Rate();
  const long long first = static_cast<long long>(std::llround(at * rate));
  const int count = static_cast<int>(0.25 * rate);
  // Fresh filters for each hit, so nothing rings over from the one before.
  Biquad band(Biquad::Kind::BandPass, 2200.0, 0.8, rate);
  OnePole soften(5500.0, rate);
  for (int n = 0; n < count; ++n) {
    double t = static_cast<double>(n) / rate;
    double rattle = soften.LowPass(band.Process(noise.Next())) * std::exp(-t / 0.06);
    double body = std::sin(kTau * 185.0 * t) * std::exp(-t / 0.035);
    double env = std::min(1.0, t / 0.001);
    out.Add(first + n, static_cast<float>(gain * env * (1.6 * rattle + 0.5 * body)));
  }
}

void AddHat(Signal& out, double at, float gain, bool open, Noise& noise) {
  const int rate = out.Rate();
  const long long first = static_cast<long long>(std::llround(at * rate));
  const double decay = open ? 0.12 : 0.022;
  // Seven time constants take the fade below a thousandth, so the cut is not heard: about 0.15 s
  // closed, 0.84 s open.
  const int count = static_cast<int>(decay * 7.0 * rate);
  // The cap keeps the cutoff under half the sample rate; it takes effect below 17500 samples a
  // second.
  Biquad high(Biquad::Kind::HighPass, std::min(7000.0, 0.4 * rate), 0.7, rate);
  for (int n = 0; n < count; ++n) {
    double t = static_cast<double>(n) / rate;
    out.Add(first + n, static_cast<float>(gain * high.Process(noise.Next()) * std::exp(-t / decay)));
  }
}

void AddCrash(Signal& out, double at, float gain, double seconds, Noise& noise) {
  const int rate = out.Rate();
  const long long first = static_cast<long long>(std::llround(at * rate));
  const int count = static_cast<int>(seconds * rate);
  Biquad high(Biquad::Kind::HighPass, std::min(4500.0, 0.4 * rate), 0.6, rate);
  OnePole soften(std::min(12000.0, 0.45 * rate), rate);
  for (int n = 0; n < count; ++n) {
    double t = static_cast<double>(n) / rate;
    // The fade scales with the requested length: 1.2 s gives a time constant of 0.36 s.
    double env = std::min(1.0, t / 0.003) * std::exp(-t / (seconds * 0.3));
    out.Add(first + n, static_cast<float>(gain * env * soften.LowPass(high.Process(noise.Next()))));
  }
}

}  // namespace synth
