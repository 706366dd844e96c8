#pragma once
// The game's one seeded random source, so a headless run with the same seed repeats.
#include <cstdint>
#include <random>
#include <span>
#include <vector>

namespace engine {

class RandomSource {
 public:
  explicit RandomSource(uint64_t seed = 1) : _rng(seed) {}
  void Seed(uint64_t seed) { _rng.seed(seed); }
  // Uniform in [min, max], both ends included.
  float Range(float min, float max);
  // Uniform in [min, max), the upper end excluded; max <= min gives min.
  int Range(int min, int max);
  float Value() { return Range(0.f, 1.f); }

  // The whole state as words (what a replay stores to start where a run started),
  // and its restoration; words that do not form a state are refused (false) and
  // leave the source as it was.
  std::vector<uint64_t> State() const;
  bool SetState(std::span<const uint64_t> words);

 private:
  std::mt19937_64 _rng;
};

namespace Random {
float Range(float min, float max);
int Range(int min, int max);
inline float Range(double min, double max) { return Range(static_cast<float>(min), static_cast<float>(max)); }
float Value();
}  // namespace Random

}  // namespace engine
