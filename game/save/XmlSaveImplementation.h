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
  // A save is a few hundred bytes; a file past this is not one and is moved aside.
  static constexpr size_t MaxFileBytes = 1u << 20;

  // `folder` is the game's data folder; it is created by the first Save() if missing.
  explicit XmlSaveImplementation(const std::filesystem::path& folder);

  // Writes to a temporary file beside the save, flushes it and its folder to disk and
  // renames it over the old one (engine::WriteFileAtomically), so a crash, a power cut
  // or a full disk never leaves a damaged save. A failure returns false and keeps the
  // old file; it is logged once, until a save succeeds again. An entry whose key cannot
  // be an XML element name is logged and left out, since writing it would make the
  // whole file unreadable.
  bool Save() override;
  // A missing file changes nothing. Anything else that cannot be used (no XML, no root,
  // larger than MaxFileBytes, a folder or a named pipe in its place, unreadable) is
  // logged and moved aside as "GameSettingsSave.xml.corrupt" (".corrupt.1", ".2"...
  // when earlier copies exist) and leaves the table as it was (empty at start-up), so
  // the next Save() writes a fresh file. Also notes whether the folder takes files.
  void Load() override;
  // False when the data folder did not take files at Load() or the last Save() failed.
  bool CanWrite() const override { return _canWrite; }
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

  // The halves of Load() and Save() that do not touch the file: reading a file's
  // bytes into the table (returns what is wrong, empty on success; on failure the
  // table is unchanged, as the whole document is parsed first), and the bytes the
  // table is written as.
  std::string LoadBytes(std::string_view bytes);
  std::string Serialize() const;

 private:
  const std::string& Lookup(const std::string& key) const;
  void NoteSave(const std::string& error);  // empty: success; logs the first failure of a run of them

  std::string _saveFileName{FileName};
  std::filesystem::path _saveFilePath;  // data folder / _saveFileName
  // The table keeps insertion order, so a save is written in a stable order and an
  // unchanged table gives the same bytes every time.
  std::vector<std::pair<std::string, std::string>> _saveTable;  // key text -> value text
  std::unordered_map<std::string, size_t> _saveIndex;           // key text -> slot in _saveTable
  bool _canWrite = true;                                        // see CanWrite()
  bool _keepDamaged = false;  // a damaged file could not be moved aside: never replace it
};
