#pragma once
// Turns the player's ever-growing level number into the level to build: the same
// number while authored levels remain, afterwards a random earlier level.
#include <cstdint>
#include <optional>

#include "game/core/SceneSingleton.h"

class LevelController : public SceneSingleton<LevelController> {
  ENGINE_COMPONENT(LevelController)
 public:
  // A run told to play one level (--level N) builds that one every time and leaves
  // the stored level number as it is.
  static inline std::optional<int32_t> ForcedLevel;

  void Reflect(engine::FieldVisitor& v) override;

  // The number of the level to build this run.
  int32_t GetCurrentLevelIndex();
  // Advances the player's level number and stores it (in memory until the next save).
  void NextLevel();

  int32_t CurrentLevel() const { return _currentLevel; }  // the number shown to the player
  int32_t NumberLevels() const { return _numberLevels; }
  void SetNumberLevels(int32_t count) { _numberLevels = count; }

 protected:
  void Awake() override;

 private:
  int32_t _numberLevels = 3;  // authored levels, numbered 1.._numberLevels
  int32_t _currentLevel = 1;
};
