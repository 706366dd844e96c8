/*
 * Holds the preferences as one JSON object in memory and mirrors it to a file. Construction fills
 * the object from disk once; after that the getters read memory alone, and a setter that has
 * something to write changes memory first and then rewrites the whole file through Save. Save's
 * outcome feeds back into SetInt and SetString through _writeFailing, which switches off their
 * shortcut for unchanged values until a write succeeds.
 */
#include "engine/platform/PreferenceStore.h"

#include <cstdint>
#include <limits>

#include <spdlog/spdlog.h>

#include "engine/platform/AtomicFile.h"

namespace engine {

namespace fs = std::filesystem;

PreferenceStore::PreferenceStore(const DataFolder& folder, std::string_view fileName)
    : _file(folder.File(fileName)), _inMemory(false) {
  Load();
}

PreferenceStore& PreferenceStore::Shared() {
  static PreferenceStore shared;
  return shared;
}

// Leaves _values as the empty object it was initialised to on each path but a successful parse, so
// the other methods can search it without checking its type.
void PreferenceStore::Load() {
  if (_file.empty()) return;
  RemoveStaleTemporaries(_file);
  FileRead read = ReadWholeFile(_file);
  if (read.status == ReadStatus::Missing) return;
  nlohmann::json parsed;
  // The false turns off the parser's exceptions: bad syntax gives a discarded value instead, which
  // the next test catches. After a failed read, parsed stays null.
  if (read.status == ReadStatus::Ok) parsed = nlohmann::json::parse(read.bytes, nullptr, false);
  if (read.status == ReadStatus::Ok && !parsed.is_discarded() && parsed.is_object()) {
    _values = std::move(parsed);
    return;
  }
  // Moved, not copied: a folder or a pipe in the file's place cannot be copied, and
  // must not stay where the next write goes.
  std::string error;
  fs::path copy = MoveAside(_file, ".damaged", &error);
  spdlog::error("[platform] the preferences {} cannot be used ({}); {}; starting empty", _file.string(),
                read.status == ReadStatus::Ok ? "not a JSON object" : read.error,
                copy.empty() ? error : "kept as " + copy.filename().string());
}

bool PreferenceStore::Save() const {
  if (_inMemory) return true;
  WriteResult written = WriteFileAtomically(_file, _values.dump(2) + "\n");
  // Once per run of failures, so a read-only folder does not flood the log.
  if (!written && !_writeFailing) {
    spdlog::error("[platform] the preferences are not saved: {}", written.error);
  } else if (written && _writeFailing) {
    spdlog::info("[platform] the preferences are saved again in {}", _file.string());
  }
  // Updated after the logging above, which compares this result with the previous one: failure,
  // failure, success logs an error, nothing, then the recovery.
  _writeFailing = !written;
  return static_cast<bool>(written);
}

int PreferenceStore::GetInt(std::string_view key, int defaultValue) const {
  auto found = _values.find(key);
  if (found == _values.end()) return defaultValue;
  // Parsed numbers from 0 up are held unsigned, while SetInt stores signed ones, so both forms
  // turn up. The range is checked at 64 bits before narrowing: 4294967295 is above 2147483647 and
  // gives the default, where a plain cast would give -1.
  if (found->is_number_unsigned()) {
    auto value = found->get<std::uint64_t>();
    if (value <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())) {
      return static_cast<int>(value);
    }
  } else if (found->is_number_integer()) {
    auto value = found->get<std::int64_t>();
    if (value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max()) {
      return static_cast<int>(value);
    }
  }
  spdlog::warn("[platform] preference \"{}\" in {} is not an integer; using {}", key, _file.filename().string(),
               defaultValue);
  return defaultValue;
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
  auto found = _values.find(key);
  if (found == _values.end()) return std::string(defaultValue);
  if (found->is_string()) return found->get<std::string>();
  spdlog::warn("[platform] preference \"{}\" in {} is not text; using the default", key, _file.filename().string());
  return std::string(defaultValue);
}

bool PreferenceStore::HasKey(std::string_view key) const { return _values.contains(key); }

bool PreferenceStore::SetInt(std::string_view key, int value) {
  auto found = _values.find(key);
  if (found == _values.end()) {
    _values[std::string(key)] = value;
  } else if (found->is_number_integer() && found->get<std::int64_t>() == value && !_writeFailing) {
    return true;  // the file holds it already (a lose that keeps a count at 0 writes nothing)
  } else {
    *found = value;
  }
  return Save();
}

// A key that holds another type is overwritten with the text.
bool PreferenceStore::SetString(std::string_view key, std::string_view value) {
  auto found = _values.find(key);
  if (found == _values.end()) {
    _values[std::string(key)] = std::string(value);
  } else if (found->is_string() && found->get_ref<const std::string&>() == value && !_writeFailing) {
    return true;  // the file holds it already
  } else {
    *found = std::string(value);
  }
  return Save();
}

bool PreferenceStore::DeleteKey(std::string_view key) {
  auto found = _values.find(key);
  if (found == _values.end()) return true;
  _values.erase(found);
  return Save();
}

}  // namespace engine
