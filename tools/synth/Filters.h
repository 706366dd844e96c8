/*
 * Turns raw samples into smoothed or tone-shaped ones, one call per sample. Each object carries
 * the memory of what it has already seen, so samples must go through in time order, and separate
 * streams need separate objects. The settings are worked out once from a frequency and a sample
 * rate; after that each call is only a little arithmetic.
 */
#pragma once

#include <cmath>
#include <numbers>

namespace synth {

// One-pole smoothing filter: a gentle 6 dB/octave low-pass, or the matching high-pass.
class OnePole {
 public:
  OnePole(double cutoffHz, int sampleRate) { SetCutoff(cutoffHz, sampleRate); }
  void SetCutoff(double cutoffHz, int sampleRate) {
    // The share of the gap to the input that is closed per sample. A 12 Hz cutoff at 22050 samples
    // a second gives about 0.0034, a very slow follower.
    _a = static_cast<float>(1.0 - std::exp(-2.0 * std::numbers::pi * cutoffHz / sampleRate));
  }
  float LowPass(float x) { return _y += _a * (x - _y); }
  // Advances the same state as LowPass, so call just one of the two for each sample.
  float HighPass(float x) { return x - LowPass(x); }

 private:
  float _a = 1.0f;
  float _y = 0.0f;
};

// Second-order filter after the well-known audio-EQ cookbook formulas.
class Biquad {
 public:
  enum class Kind { LowPass, HighPass, BandPass };

  Biquad(Kind kind, double hz, double q, int sampleRate) {
    double w = 2.0 * std::numbers::pi * hz / sampleRate;
    double alpha = std::sin(w) / (2.0 * q);
    double c = std::cos(w);
    double b0 = 0, b1 = 0, b2 = 0;
    switch (kind) {
      case Kind::LowPass:
        b0 = (1 - c) / 2;
        b1 = 1 - c;
        b2 = (1 - c) / 2;
        break;
      case Kind::HighPass:
        b0 = (1 + c) / 2;
        b1 = -(1 + c);
        b2 = (1 + c) / 2;
        break;
      case Kind::BandPass:
        b0 = alpha;
        b1 = 0;
        b2 = -alpha;
        break;  // 0 dB at the centre
    }
    double a0 = 1 + alpha;
    _b0 = b0 / a0;
    _b1 = b1 / a0;
    _b2 = b2 / a0;
    _a1 = -2 * c / a0;
    _a2 = (1 - alpha) / a0;
  }

  float Process(float x) {
    double y = _b0 * x + _b1 * _x1 + _b2 * _x2 - _a1 * _y1 - _a2 * _y2;
    // Shift the older value first; the other order would lose it.
    _x2 = _x1;
    _x1 = x;
    _y2 = _y1;
    _y1 = y;
    return static_cast<float>(y);
  }

 private:
  double _b0 = 1, _b1 = 0, _b2 = 0, _a1 = 0, _a2 = 0;
  double _x1 = 0, _x2 = 0, _y1 = 0, _y2 = 0;
};

}  // namespace synth
