#pragma once

#include <cstdint>

namespace synth {

// White noise from a fixed seed, so every build writes the same sounds.
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : _state(seed ? seed : 1u) {}

  float Next() {  // uniform in [-1, 1)
    _state ^= _state << 13;
    _state ^= _state >> 17;
    _state ^= _state << 5;
    return static_cast<float>(_state) / 2147483648.0f - 1.0f;
  }
  float Uniform(float lo, float hi) { return lo + (hi - lo) * 0.5f * (Next() + 1.0f); }

 private:
  std::uint32_t _state = 1;
};

}  // namespace synth
