#include "game/core/LevelController.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/Random.h"
#include "game/save/SaveManager.h"

void LevelController::Reflect(engine::FieldVisitor& v) { v("_numberLevels", _numberLevels); }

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
  ++_currentLevel;
  if (ForcedLevel) return;
  if (SaveManager* save = SaveManager::Instance()) {
    save->SetInt(SaveKey::LevelNumber, _currentLevel);
    save->Save();
  }
}
