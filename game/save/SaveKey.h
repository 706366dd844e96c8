#pragma once
// The keys of the saved progress; a key is stored under its enumerator's name.

#include <cassert>
#include <cstdint>
#include <string>
#include <string_view>

// Values 6 to 12 belong to features the game does not have; they stay so that a save
// written with them keeps its meaning. BestStars and BestSurvivors are kept per level:
// the level's number follows the name ("BestStars_3"). The looks are kept by name, so
// a save keeps its meaning when the catalogue grows.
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
  BestStars = 13,      // per level: 1 to 3 stars of the best win; absent: no win yet
  BestSurvivors = 14,  // per level: the survivors of that best win
  CrowdColor = 15,     // the crowd colour worn, by name; absent: the game's own
  CrowdHat = 16,       // the hat worn, by name; absent: none
  OwnedLooks = 17,     // the looks bought, names joined by commas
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
    case SaveKey::BestStars: return "BestStars";
    case SaveKey::BestSurvivors: return "BestSurvivors";
    case SaveKey::CrowdColor: return "CrowdColor";
    case SaveKey::CrowdHat: return "CrowdHat";
    case SaveKey::OwnedLooks: return "OwnedLooks";
  }
  assert(false && "SaveKeyName: value outside SaveKey");
  return "None";
}

// The key text of a per-level entry: the name, "_" and the level's number ("BestStars_3").
inline std::string SaveKeyName(SaveKey key, int32_t level) {
  return std::string(SaveKeyName(key)) + "_" + std::to_string(level);
}
