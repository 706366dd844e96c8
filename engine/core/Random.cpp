#include "engine/core/Random.h"

#include <locale>
#include <sstream>

#include "engine/core/Engine.h"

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

std::vector<uint64_t> RandomSource::State() const {
  // The classic locale: a user's digit grouping must not split the numbers.
  std::ostringstream text;
  text.imbue(std::locale::classic());
  text << _rng;
  std::istringstream in(text.str());
  in.imbue(std::locale::classic());
  std::vector<uint64_t> words;
  for (uint64_t w; in >> w;) words.push_back(w);
  return words;
}

bool RandomSource::SetState(std::span<const uint64_t> words) {
  std::ostringstream text;
  text.imbue(std::locale::classic());
  for (uint64_t w : words) text << w << ' ';
  std::istringstream in(text.str());
  in.imbue(std::locale::classic());
  std::mt19937_64 restored;
  in >> restored;
  if (in.fail()) return false;
  // Every word must have been used: a longer list is not this engine's state.
  if (in >> std::ws; !in.eof()) return false;
  _rng = restored;
  return true;
}

namespace Random {
float Range(float min, float max) { return Engine::Current().Rng().Range(min, max); }
int Range(int min, int max) { return Engine::Current().Rng().Range(min, max); }
float Value() { return Engine::Current().Rng().Value(); }
}  // namespace Random

}  // namespace engine
