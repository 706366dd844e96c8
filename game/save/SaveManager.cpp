#include "game/save/SaveManager.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "game/save/XmlSaveImplementation.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cstdint>
#include <optional>
#include <utility>

#include <spdlog/spdlog.h>

#include "game/save/SaveFormatError.h"

namespace {

std::string KeyText(SaveKey key) { return std::string(SaveKeyName(key)); }

// Plain digits and a dot under every locale; floats in their shortest exact form.
template <class T>
std::string NumberText(T value) {
  char buffer[64];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  assert(error == std::errc() && "64 characters hold every number's shortest form");
  return std::string(buffer, end);
}

// Reads `key` through `get` when present; a text that does not convert is a damaged
// or hand-edited save, so the read falls back to the caller's default, and says so
// once per key (`reported`), not at every read.
template <class T, class Get>
T Read(const ISaveImplementation& saver, const std::string& key, T defaultValue, std::set<std::string>& reported,
       Get get) {
  if (!saver.HasKey(key)) return defaultValue;
  try {
    return get(saver, key);
  } catch (const SaveFormatError& error) {
    if (reported.insert(key).second) spdlog::error("save: {}; using the default", error.what());
    return defaultValue;
  }
}

// The counters the game keeps grow only; a hand-edited or damaged save may hold any
// number, which is read back inside these bounds (and written back so at the next save).
struct Bounds {
  int64_t min;
  int64_t max;
};
std::optional<Bounds> BoundsOf(SaveKey key) {
  switch (key) {
    case SaveKey::CoinValue: return Bounds{0, INT32_MAX};
    case SaveKey::LevelNumber: return Bounds{1, INT32_MAX};
    default: return std::nullopt;
  }
}

}  // namespace

SaveManager::SaveManager(std::unique_ptr<ISaveImplementation> saver) : saver(std::move(saver)) {
  assert(this->saver && "SaveManager needs a back-end");
  this->saver->Load();
}

void SaveManager::Awake() {
  if (saver) return;
  saver = std::make_unique<XmlSaveImplementation>(gameObject().GetEngine().DataPath());
  saver->Load();
}

void SaveManager::OnApplicationPause(bool paused) {
  if (paused) saver->Save();
}

void SaveManager::OnApplicationQuit() { saver->Save(); }

void SaveManager::SetInt(SaveKey key, int32_t value) { saver->SetValue(KeyText(key), NumberText(value)); }

int32_t SaveManager::GetInt(SaveKey key, int32_t defaultValue) const {
  const std::optional<Bounds> bounds = BoundsOf(key);
  if (!bounds) return Read(*saver, KeyText(key), defaultValue, _reported, [](auto& s, auto& k) { return s.GetInt(k); });
  // Past 32 bits still says "a very large number": it saturates like the counter would.
  const int64_t stored = GetInt64(key, defaultValue);
  const int64_t value = std::clamp(stored, bounds->min, bounds->max);
  if (value != stored && _reported.insert(KeyText(key) + " bounds").second) {
    spdlog::error("save: {} {} is outside {}..{}; using {}", KeyText(key), stored, bounds->min, bounds->max, value);
  }
  return static_cast<int32_t>(value);
}

void SaveManager::SetInt(SaveKey key, int32_t level, int32_t value) {
  saver->SetValue(SaveKeyName(key, level), NumberText(value));
}

int32_t SaveManager::GetInt(SaveKey key, int32_t level, int32_t defaultValue) const {
  return Read(*saver, SaveKeyName(key, level), defaultValue, _reported, [](auto& s, auto& k) { return s.GetInt(k); });
}

void SaveManager::SetInt64(SaveKey key, int64_t value) { saver->SetValue(KeyText(key), NumberText(value)); }

int64_t SaveManager::GetInt64(SaveKey key, int32_t defaultValue) const {
  return Read(*saver, KeyText(key), int64_t{defaultValue}, _reported, [](auto& s, auto& k) { return s.GetInt64(k); });
}

void SaveManager::SetFloat(SaveKey key, float value) { saver->SetValue(KeyText(key), NumberText(value)); }

float SaveManager::GetFloat(SaveKey key, float defaultValue) const {
  return Read(*saver, KeyText(key), defaultValue, _reported, [](auto& s, auto& k) { return s.GetFloat(k); });
}

void SaveManager::SetDouble(SaveKey key, double value) { saver->SetValue(KeyText(key), NumberText(value)); }

double SaveManager::GetDouble(SaveKey key, double defaultValue) const {
  return Read(*saver, KeyText(key), defaultValue, _reported, [](auto& s, auto& k) { return s.GetDouble(k); });
}

void SaveManager::SetString(SaveKey key, const std::string& value) { saver->SetValue(KeyText(key), value); }

std::string SaveManager::GetString(SaveKey key, const std::string& defaultValue) const {
  return Read(*saver, KeyText(key), defaultValue, _reported, [](auto& s, auto& k) { return s.GetString(k); });
}

void SaveManager::SetBool(SaveKey key, bool value) { SetBool(KeyText(key), value); }

bool SaveManager::GetBool(SaveKey key, bool defaultValue) const { return GetBool(KeyText(key), defaultValue); }

void SaveManager::SetBool(const std::string& key, bool value) { saver->SetValue(key, value ? "True" : "False"); }

bool SaveManager::GetBool(const std::string& key, bool defaultValue) const {
  return Read(*saver, key, defaultValue, _reported, [](auto& s, auto& k) { return s.GetBool(k); });
}

bool SaveManager::Save() { return saver->Save(); }

bool SaveManager::CanSave() const { return saver->CanWrite(); }

void SaveManager::Load() { saver->Load(); }

void SaveManager::DeleteSave() { saver->DeleteSave(); }

void SaveManager::ClearHashTable() { saver->ClearHashTable(); }
