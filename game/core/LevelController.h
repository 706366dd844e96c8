#pragma once
// Turns the player's ever-growing level number into the level to build: the same
// number while authored levels remain, afterwards a random earlier level.
#include <cstdint>
#include <optional>

#include "game/core/SceneSingleton.h"

class LevelController : public SceneSingleton<LevelController> {
  ENGINE_COMPONENT(LevelController)
 public:
  // A run told to play level N (--level N) takes N as the player's level number for
  // every attempt and never stores it; the level built follows the same rule as for
  // a stored number, so N past the authored levels builds a random earlier one.
  static inline std::optional<int32_t> ForcedLevel;

  void Reflect(engine::FieldVisitor& v) override;

  // The number of the level to build this run.
  int32_t GetCurrentLevelIndex();
  // Advances the player's level number and stores it, writing the save at once so a
  // crash cannot take the progress back.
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
