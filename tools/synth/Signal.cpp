/*
 * Holds the sample buffer that voices are summed into, and the finishing steps applied to it. The
 * length is fixed at construction, and mixing by index either wraps or drops what falls outside.
 * Peak scaling measures the buffer as it stands, so it belongs after the mixing and fading.
 */
#include "tools/synth/Signal.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numbers>

namespace synth {

Signal::Signal(int sampleRate, double seconds, bool loops)
    : _rate(sampleRate), _loops(loops), _samples(static_cast<std::size_t>(std::llround(seconds * sampleRate)), 0.0f) {
  assert(sampleRate > 0 && seconds > 0.0);
}

std::size_t Signal::IndexAt(double seconds) const {
  // Times before the start become 0, but the end is not limited here; FadeToSilence does that
  // itself.
  return static_cast<std::size_t>(std::max(0ll, std::llround(seconds * _rate)));
}

void Signal::Add(long long index, float value) {
  long long size = static_cast<long long>(_samples.size());
  if (_loops) {
    index %= size;
    // The remainder keeps the sign of the index: -1 in a loop of 100 stays -1 and becomes 99 here.
    if (index < 0) index += size;
  } else if (index < 0 || index >= size) {
    return;
  }
  _samples[static_cast<std::size_t>(index)] += value;
}

void Signal::MixIn(const Signal& other, float gain) {
  assert(other._rate == _rate && other._samples.size() == _samples.size());
  for (std::size_t i = 0; i < _samples.size(); ++i) _samples[i] += gain * other._samples[i];
}

float Signal::Peak() const {
  float peak = 0.0f;
  for (float s : _samples) peak = std::max(peak, std::abs(s));
  return peak;
}

void Signal::Scale(float gain) {
  for (float& s : _samples) s *= gain;
}

void Signal::NormalizePeak(float target) {
  float peak = Peak();
  // A silent signal stays as it is, with no division by zero.
  if (peak > 0.0f) Scale(target / peak);
}

void Signal::FadeToSilence(double from, double to) {
  std::size_t begin = std::min(IndexAt(from), _samples.size());
  // At least one sample past `begin`, unless the buffer ends first, so the division below never
  // sees zero even if `to` is not after `from`.
  std::size_t end = std::min(std::max(IndexAt(to), begin + 1), _samples.size());
  for (std::size_t i = begin; i < end; ++i) {
    double x = static_cast<double>(i - begin) / static_cast<double>(end - begin);
    _samples[i] *= static_cast<float>(0.5 * (1.0 + std::cos(std::numbers::pi * x)));
  }
  std::fill(_samples.begin() + static_cast<std::ptrdiff_t>(end), _samples.end(), 0.0f);
}

}  // namespace synth
