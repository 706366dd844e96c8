#include "game/core/LevelController.h"

#include <cstdint>
#include <string>

#include "engine/core/FieldVisitor.h"
#include "engine/core/Random.h"
#include "game/save/SaveManager.h"

void LevelController::Reflect(engine::FieldVisitor& v) {
  v("_numberLevels", _numberLevels);
  // The catalogue draws from 1.._numberLevels; with none there is nothing to build.
  if (_numberLevels < 1) v.Fail("_numberLevels", "must be at least 1, not " + std::to_string(_numberLevels));
}

void LevelController::Awake() {
  if (ForcedLevel)
    _currentLevel = *ForcedLevel;
  else if (SaveManager* save = SaveManager::Instance())
    _currentLevel = save->GetInt(SaveKey::LevelNumber, 1);
}

int32_t LevelController::GetCurrentLevelIndex() {
  // With one level the range (1, 1) gives 1.
  int32_t random = engine::Random::Range(1, _numberLevels);
  if (_currentLevel > _numberLevels) return random;
  // A stored number below 1 is never written by the game; build the first level for it.
  return _currentLevel < 1 ? 1 : _currentLevel;
}

void LevelController::NextLevel() {
  // The number only grows, and stops at the largest a save holds instead of wrapping.
  if (_currentLevel < INT32_MAX) ++_currentLevel;
  if (ForcedLevel) return;
  if (SaveManager* save = SaveManager::Instance()) {
    save->SetInt(SaveKey::LevelNumber, _currentLevel);
    save->Save();
  }
}
