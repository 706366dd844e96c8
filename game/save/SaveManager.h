#pragma once
// The game's typed settings store: values by SaveKey with a default for absent keys,
// kept as text by the back-end in `saver` and written to storage when the
// application is paused or quits, and by the game whenever progress changes (a
// win's reward, the next level, a purchase).

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "game/core/SceneSingleton.h"
#include "game/save/ISaveImplementation.h"
#include "game/save/SaveKey.h"

class SaveManager : public SceneSingleton<SaveManager> {
  ENGINE_COMPONENT(SaveManager)
 public:
  // As a component: the XML back-end in the engine's data folder, loaded on creation.
  SaveManager() = default;
  // With a given back-end, loaded at once (tools and tests).
  explicit SaveManager(std::unique_ptr<ISaveImplementation> saver);

  void Awake() override;
  void OnApplicationPause(bool paused) override;  // saves on pause; resuming touches nothing
  void OnApplicationQuit() override;              // saves

  // A getter returns `defaultValue` when the key is absent and never stores it. A stored
  // text that does not convert is logged and answered with `defaultValue`; the text
  // stays, so the next save writes it back unchanged. The counters are read inside
  // their bounds (CoinValue 0.., LevelNumber 1.., both up to 2^31 - 1, so a number
  // past 32 bits saturates); a value outside is logged once and answered clamped.
  void SetInt(SaveKey key, int32_t value);
  int32_t GetInt(SaveKey key, int32_t defaultValue) const;
  void SetInt64(SaveKey key, int64_t value);
  int64_t GetInt64(SaveKey key, int32_t defaultValue) const;  // the default is widened
  void SetFloat(SaveKey key, float value);
  float GetFloat(SaveKey key, float defaultValue) const;
  void SetDouble(SaveKey key, double value);
  double GetDouble(SaveKey key, double defaultValue) const;
  void SetString(SaveKey key, const std::string& value);
  std::string GetString(SaveKey key, const std::string& defaultValue) const;
  void SetBool(SaveKey key, bool value);  // stored as "True" or "False"
  bool GetBool(SaveKey key, bool defaultValue) const;

  // A per-level entry (SaveKeyName(key, level)), same rules.
  void SetInt(SaveKey key, int32_t level, int32_t value);
  int32_t GetInt(SaveKey key, int32_t level, int32_t defaultValue) const;

  // The same pair with the key given as its text.
  void SetBool(const std::string& key, bool value);
  bool GetBool(const std::string& key, bool defaultValue) const;

  // Straight to `saver`: the whole table, written atomically.
  bool Save();  // false when the file could not be written (the old one stays)
  void Load();
  void DeleteSave();
  void ClearHashTable();
  // False while saves do not reach the disk (a read-only or full data folder); the
  // game shows the player a notice then.
  bool CanSave() const;

  std::unique_ptr<ISaveImplementation> saver;  // set on creation, never null afterwards

 private:
  mutable std::set<std::string> _reported;  // keys whose bad text or bounds are already logged
};
