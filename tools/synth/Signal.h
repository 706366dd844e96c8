#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace synth {

// A mono signal of floats at one sample rate, into which voices are mixed. A
// looping signal wraps what is mixed past its end back to its start, so a music
// track's last notes ring on into its first bar and the loop has no seam.
class Signal {
 public:
  Signal(int sampleRate, double seconds, bool loops = false);

  int Rate() const { return _rate; }
  bool Loops() const { return _loops; }
  std::size_t Size() const { return _samples.size(); }
  double Seconds() const { return static_cast<double>(_samples.size()) / _rate; }
  std::size_t IndexAt(double seconds) const;  // the sample at a time, rounded

  // Mixes one sample in at `index` samples from the start; past either end it wraps
  // when the signal loops and is dropped otherwise.
  void Add(long long index, float value);
  float& operator[](std::size_t i) { return _samples[i]; }
  float operator[](std::size_t i) const { return _samples[i]; }
  std::span<float> Samples() { return _samples; }
  std::span<const float> Samples() const { return _samples; }

  void MixIn(const Signal& other, float gain);  // same rate and length
  float Peak() const;
  void Scale(float gain);
  void NormalizePeak(float target);            // linear peak, below 1 to keep clear of clipping
  void FadeToSilence(double from, double to);  // a raised-cosine fade, then zeros to the end

 private:
  int _rate = 44100;
  bool _loops = false;
  std::vector<float> _samples;
};

}  // namespace synth
