#pragma once
// The keys of the saved progress; a key is stored under its enumerator's name.

#include <cassert>
#include <cstdint>
#include <string_view>

// Values 6 to 12 belong to features the game does not have; they stay so that a save
// written with them keeps its meaning.
enum class SaveKey : int32_t {
  None = 0,
  FirstStart = 1,
  LevelNumber = 2,
  SoundState = 3,
  VibrationState = 4,
  CoinValue = 5,
  PlayerUpgradeCapacityIndex = 6,
  PlayerUpgradeSpeedIndex = 7,
  PlayerUpgradeSizeCutter = 8,
  PlayerSkinIndex = 9,
  PlayerSpeedMultiplier = 10,
  HayPackerCapacityIncrement = 11,
  CutterSizeMultiplier = 12,
};

// The key text of the save file: the enumerator's name, case included ("LevelNumber").
constexpr std::string_view SaveKeyName(SaveKey key) {
  switch (key) {
    case SaveKey::None: return "None";
    case SaveKey::FirstStart: return "FirstStart";
    case SaveKey::LevelNumber: return "LevelNumber";
    case SaveKey::SoundState: return "SoundState";
    case SaveKey::VibrationState: return "VibrationState";
    case SaveKey::CoinValue: return "CoinValue";
    case SaveKey::PlayerUpgradeCapacityIndex: return "PlayerUpgradeCapacityIndex";
    case SaveKey::PlayerUpgradeSpeedIndex: return "PlayerUpgradeSpeedIndex";
    case SaveKey::PlayerUpgradeSizeCutter: return "PlayerUpgradeSizeCutter";
    case SaveKey::PlayerSkinIndex: return "PlayerSkinIndex";
    case SaveKey::PlayerSpeedMultiplier: return "PlayerSpeedMultiplier";
    case SaveKey::HayPackerCapacityIncrement: return "HayPackerCapacityIncrement";
    case SaveKey::CutterSizeMultiplier: return "CutterSizeMultiplier";
  }
  assert(false && "SaveKeyName: value outside SaveKey");
  return "None";
}
