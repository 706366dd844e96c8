#include "engine/core/Random.h"

namespace engine {

float RandomSource::Range(float min, float max) {
  // 53 random bits over (2^53 - 1) reach both 0 and 1 exactly.
  double u = static_cast<double>(_rng() >> 11) * (1.0 / 9007199254740991.0);
  return static_cast<float>(min + (static_cast<double>(max) - min) * u);
}

int RandomSource::Range(int min, int max) {
  if (max <= min) return min;
  std::uniform_int_distribution<int64_t> dist(min, static_cast<int64_t>(max) - 1);
  return static_cast<int>(dist(_rng));
}

}  // namespace engine
