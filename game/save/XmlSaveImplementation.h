#pragma once
// The save back-end over "GameSettingsSave.xml": a table of texts in memory, read from
// the file by Load() and written whole by Save().
//
// The file is UTF-8 without byte-order mark or declaration: a root "SaveData" holding
// one element per entry, each on its own line indented by two spaces, named by the key
// with the value as its only text. The reader takes any root name and any white space,
// lets a later duplicate win and keeps keys it does not know, so they are written back.

#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "game/save/ISaveImplementation.h"
#include "game/save/SaveFormatError.h"

class XmlSaveImplementation final : public ISaveImplementation {
public:
  static constexpr std::string_view FileName = "GameSettingsSave.xml";

  // `folder` is the game's data folder; it is created by the first Save() if missing.
  explicit XmlSaveImplementation(const std::filesystem::path& folder);

  // Writes to a temporary file beside the save, flushes it to disk and renames it over
  // the old one, so a crash or a full disk never leaves a damaged save. A failure is
  // logged and the old file stays. An entry whose key cannot be an XML element name is
  // logged and left out, since writing it would make the whole file unreadable.
  void Save() override;
  // A missing file changes nothing. A file that does not parse is logged, kept beside as
  // "GameSettingsSave.xml.corrupt" and leaves the table as it was (empty at start-up),
  // so the next Save() writes a fresh file.
  void Load() override;
  void DeleteSave() override;
  void ClearHashTable() override;
  bool HasKey(const std::string& key) const override;
  void SetValue(const std::string& key, const std::string& value) override;

  // Conversions are the same under every locale: decimal digits and a dot. Surrounding
  // white space is ignored, and so is a leading "+"; booleans are "True" or "False" in
  // any letter case. Other text, or a number beyond the type's range, throws
  // SaveFormatError.
  int32_t GetInt(const std::string& key) const override;
  int64_t GetInt64(const std::string& key) const override;
  std::string GetString(const std::string& key) const override;  // the text as stored
  bool GetBool(const std::string& key) const override;
  double GetDouble(const std::string& key) const override;
  float GetFloat(const std::string& key) const override;

  const std::filesystem::path& SaveFilePath() const { return _saveFilePath; }

private:
  const std::string& Lookup(const std::string& key) const;

  std::string _saveFileName{FileName};
  std::filesystem::path _saveFilePath;  // data folder / _saveFileName
  // The table keeps insertion order, so a save is written in a stable order and an
  // unchanged table gives the same bytes every time.
  std::vector<std::pair<std::string, std::string>> _saveTable;  // key text -> value text
  std::unordered_map<std::string, size_t> _saveIndex;           // key text -> slot in _saveTable
};
