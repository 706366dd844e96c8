#include "engine/platform/PreferenceStore.h"

#include <cstdint>
#include <limits>
#include <system_error>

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

void PreferenceStore::Load() {
  std::error_code error;
  if (_file.empty() || !fs::exists(_file, error)) return;
  std::optional<std::string> text = ReadWholeFile(_file);
  if (!text) {
    spdlog::error("[platform] cannot read the preferences {}; starting empty", _file.string());
    return;
  }
  nlohmann::json parsed = nlohmann::json::parse(*text, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) {
    fs::path copy = KeepDamagedCopy(_file);
    spdlog::error("[platform] the preferences {} are damaged (copy kept as {}); starting empty",
                  _file.string(), copy.empty() ? "nothing" : copy.filename().string());
    return;
  }
  _values = std::move(parsed);
}

bool PreferenceStore::Save() const {
  if (_inMemory) return true;
  return WriteFileAtomically(_file, _values.dump(2) + "\n");
}

int PreferenceStore::GetInt(std::string_view key, int defaultValue) const {
  auto found = _values.find(key);
  if (found == _values.end()) return defaultValue;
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
  spdlog::warn("[platform] preference \"{}\" in {} is not an integer; using {}", key,
               _file.filename().string(), defaultValue);
  return defaultValue;
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
  auto found = _values.find(key);
  if (found == _values.end()) return std::string(defaultValue);
  if (found->is_string()) return found->get<std::string>();
  spdlog::warn("[platform] preference \"{}\" in {} is not text; using the default", key,
               _file.filename().string());
  return std::string(defaultValue);
}

bool PreferenceStore::HasKey(std::string_view key) const {
  return _values.contains(key);
}

bool PreferenceStore::SetInt(std::string_view key, int value) {
  _values[std::string(key)] = value;
  return Save();
}

bool PreferenceStore::SetString(std::string_view key, std::string_view value) {
  _values[std::string(key)] = std::string(value);
  return Save();
}

bool PreferenceStore::DeleteKey(std::string_view key) {
  auto found = _values.find(key);
  if (found == _values.end()) return true;
  _values.erase(found);
  return Save();
}

} // namespace engine
