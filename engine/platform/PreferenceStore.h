#pragma once
// The engine's small persistent key-value store (integers and text), one JSON file in
// the data folder, apart from the game's save file. Main thread only.
//
// Shared() is the store the game reads and writes. It lives in memory only until the
// program opens the one in the data folder:
//   engine::PreferenceStore::Shared() = engine::PreferenceStore(folder);

#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/platform/DataFolder.h"

namespace engine {

class PreferenceStore {
 public:
  static constexpr std::string_view kDefaultFileName = "preferences.json";

  // Reads the file now. A missing file is an empty store; a damaged one (or a folder,
  // a pipe, a file too large in its place) is logged, moved aside ("<name>.damaged",
  // then ".damaged.1"...) and treated as empty.
  explicit PreferenceStore(const DataFolder& folder, std::string_view fileName = kDefaultFileName);
  // A store kept in memory only: nothing is read or written.
  PreferenceStore() = default;

  // The process-wide store (in memory until a file-backed store is assigned to it).
  static PreferenceStore& Shared();

  // The stored integer, or defaultValue when the key is absent or holds something
  // else (the latter is logged).
  int GetInt(std::string_view key, int defaultValue = 0) const;
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
  bool HasKey(std::string_view key) const;

  // Each change is written to disk at once, atomically; the value a key already holds
  // writes nothing (after a failed write it is written again). The value is kept in
  // memory even when writing fails (false; logged once until a write succeeds again),
  // so this run still sees it.
  bool SetInt(std::string_view key, int value);
  bool SetString(std::string_view key, std::string_view value);
  bool DeleteKey(std::string_view key);

  const std::filesystem::path& File() const { return _file; }  // empty in memory
  bool IsInMemory() const { return _inMemory; }

 private:
  void Load();
  bool Save() const;

  std::filesystem::path _file;                        // under the data folder
  nlohmann::json _values = nlohmann::json::object();  // always an object
  bool _inMemory = true;                              // no file behind it
  mutable bool _writeFailing = false;                 // the last write failed (logged once)
};

}  // namespace engine
