/*
 * Keeps settings as key and value texts in memory and moves them to and from one XML file. Loading
 * parses the file and passes each child element of the root through SetValue(), and saving
 * serializes the table and hands the bytes to an atomic write. Typed getters convert the stored
 * text at each call and throw when it does not fit, so a bad value surfaces when it is read and
 * not at load. Load() and Save() share two flags: one tells whether saves reach the disk, the
 * other blocks saving over a damaged file.
 */
#include "game/save/XmlSaveImplementation.h"

#include <unistd.h>

#include <cassert>
#include <charconv>
#include <system_error>

#include <spdlog/spdlog.h>
#include <pugixml.hpp>

#include "engine/platform/AtomicFile.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* RootName = "SaveData";
constexpr std::string_view WhiteSpace = " \t\n\v\f\r";

// The result is a view into the caller's text, so that text must outlive it. For " 12 " first is 1
// and last is 2, giving the two characters "12".
std::string_view Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(WhiteSpace);
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(WhiteSpace);
  return text.substr(first, last - first + 1);
}

// from_chars takes neither white space nor a "+", both of which a hand-edited save may
// hold; "+-1" must still fail.
std::string_view StripForNumber(std::string_view text) {
  text = Trim(text);
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    // Without this check "+-1" would be stripped to "-1" and read as minus one; the empty result
    // makes ParseNumber() fail instead.
    if (!text.empty() && text.front() == '-') return {};
  }
  return text;
}

template <class T, class... Format>
bool ParseNumber(std::string_view text, T& out, Format... format) {
  text = StripForNumber(text);
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, out, format...);
  // Both tests are needed: "12abc" converts without error but stops at the "a", while "3000000000"
  // read as 32 bits is consumed whole and reports out of range.
  return error == std::errc() && stop == end;
}

// Only `text` is folded, and only its ASCII letters, so `word` must be given in lower case.
bool EqualsIgnoringCase(std::string_view text, std::string_view word) {
  if (text.size() != word.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != word[i]) return false;
  }
  return true;
}

// The names the XML reader takes back as element names. Bytes above 127 pass, so that
// UTF-8 names round-trip.
bool IsXmlName(std::string_view name) {
  auto isStart = [](unsigned char c) {
    // The parameter is unsigned because a plain char may be signed, and the test for 0x80 and
    // above would then never hold.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
  };
  auto isPart = [&](unsigned char c) { return isStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; };
  if (name.empty() || !isStart(static_cast<unsigned char>(name.front()))) return false;
  for (const char c : name.substr(1)) {
    if (!isPart(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// The concatenated text of every text and CDATA node below `node`, walked without
// recursion: a hand-made file may nest elements hundreds of thousands deep.
std::string InnerText(pugi::xml_node node) {
  std::string out;
  pugi::xml_node current = node.first_child();
  // An element without children gives a null first child, so the loop is skipped and the text is
  // empty. Otherwise the walk goes in document order and ends on climbing back to `node`: content
  // "a<b>c</b>d" yields "acd".
  while (current && current != node) {
    if (current.type() == pugi::node_pcdata || current.type() == pugi::node_cdata) out += current.value();
    if (current.type() == pugi::node_element && current.first_child()) {
      current = current.first_child();
      continue;
    }
    while (current != node && !current.next_sibling()) current = current.parent();
    if (current != node) current = current.next_sibling();
  }
  return out;
}

struct StringWriter final : pugi::xml_writer {
  std::string bytes;
  // The XML library may deliver the document in several chunks, so each call appends.
  void write(const void* data, size_t size) override { bytes.append(static_cast<const char*>(data), size); }
};

// Whether a save could be written into `folder`: it, or the nearest folder above it
// that exists (the save makes the rest), takes new files.
bool FolderTakesFiles(fs::path folder) {
  std::error_code error;
  // The link itself is examined, so a dangling link ends the climb and then fails the directory
  // test below, rather than being passed over in favour of its parent.
  while (!folder.empty() && !fs::exists(fs::symlink_status(folder, error))) {
    // The root folder is its own parent; without this exit the climb could loop forever.
    if (folder == folder.parent_path()) break;
    folder = folder.parent_path();
  }
  return fs::is_directory(folder, error) && ::access(folder.c_str(), W_OK | X_OK) == 0;
}

}  // namespace

// Members are initialized in declaration order, so _saveFileName must stay declared before
// _saveFilePath, which reads it here.
XmlSaveImplementation::XmlSaveImplementation(const fs::path& folder) : _saveFilePath(folder / _saveFileName) {}

std::string XmlSaveImplementation::Serialize() const {
  pugi::xml_document document;
  pugi::xml_node root = document.append_child(RootName);
  for (const auto& [key, value] : _saveTable) {
    if (!IsXmlName(key)) {
      spdlog::error("save: key \"{}\" cannot be an element name of {}; it is not written", key, _saveFilePath.string());
      continue;
    }
    root.append_child(key.c_str()).text().set(value.c_str());
  }
  StringWriter writer;
  document.save(writer, "  ", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);
  // A member of a local object is not moved implicitly on return, so the explicit move avoids
  // copying the whole text.
  return std::move(writer.bytes);
}

bool XmlSaveImplementation::Save() {
  // Load() sets this flag, and only a later Load() that does move a damaged file aside clears it;
  // until then each save is refused before the disk is touched.
  if (_keepDamaged) {
    NoteSave("the damaged file could not be moved aside, so it is not replaced");
    return false;
  }
  const std::string bytes = Serialize();
  std::error_code error;
  fs::create_directories(_saveFilePath.parent_path(), error);
  // The error code decides, not the return value, which is also false when the folder already
  // exists.
  if (error) {
    NoteSave("cannot create the folder " + _saveFilePath.parent_path().string() + ": " + error.message());
    return false;
  }
  const engine::WriteResult written = engine::WriteFileAtomically(_saveFilePath, bytes);
  NoteSave(written.error);
  return static_cast<bool>(written);
}

// _canWrite still holds the previous outcome here, so only a change is logged: two failures and
// then a success give one error and one info line. If Load() already found the folder unwritable,
// a failing first save adds no second error.
void XmlSaveImplementation::NoteSave(const std::string& error) {
  if (!error.empty() && _canWrite) {
    spdlog::error("save: progress is not saved ({}); the last saved file stays as it was", error);
  } else if (error.empty() && !_canWrite) {
    spdlog::info("save: progress is saved again in {}", _saveFilePath.string());
  }
  _canWrite = error.empty();
}

std::string XmlSaveImplementation::LoadBytes(std::string_view bytes) {
  pugi::xml_document document;
  // An element holding only white space keeps it, so a value of spaces round-trips;
  // the white space between elements is still dropped.
  const pugi::xml_parse_result result = document.load_buffer(
      bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_ws_pcdata_single, pugi::encoding_auto);
  if (!result) return std::string(result.description()) + " at byte " + std::to_string(result.offset);
  if (!document.document_element()) return "no root element";
  for (const pugi::xml_node child : document.document_element().children()) {
    if (child.type() != pugi::node_element) continue;
    // Entries merge into the present table, which is not cleared first. A repeated name keeps its
    // first position but takes the last value: A=1, B=2, A=3 ends as A=3, B=2.
    SetValue(child.name(), InnerText(child));
  }
  return {};
}

void XmlSaveImplementation::Load() {
  // Checked before reading, so that the flag is also up to date when a missing file ends the
  // function early.
  _canWrite = FolderTakesFiles(_saveFilePath.parent_path());
  if (!_canWrite) {
    spdlog::error("save: the data folder {} does not take new files; progress will not be saved",
                  _saveFilePath.parent_path().string());
  }
  engine::RemoveStaleTemporaries(_saveFilePath);
  const engine::FileRead read = engine::ReadWholeFile(_saveFilePath, MaxFileBytes);
  if (read.status == engine::ReadStatus::Missing) return;
  const std::string problem = read.status == engine::ReadStatus::Ok ? LoadBytes(read.bytes) : read.error;
  if (problem.empty()) return;
  // Moved, never overwritten: every damaged copy stays for the player to recover.
  std::string moveError;
  const fs::path corrupt = engine::MoveAside(_saveFilePath, ".corrupt", &moveError);
  // An empty path means the move failed and the damaged file is still in place, so Save() must not
  // replace it.
  _keepDamaged = corrupt.empty();
  spdlog::error("save: {} cannot be used ({}); {}; starting from defaults", _saveFilePath.string(), problem,
                corrupt.empty() ? moveError + ", so it is not replaced" : "kept as " + corrupt.filename().string());
}

// Only the file goes; the table stays in memory, and a later Save() writes it out again unless
// ClearHashTable() is called too. A file that is already missing is no error.
void XmlSaveImplementation::DeleteSave() {
  std::error_code error;
  fs::remove(_saveFilePath, error);
  if (error) spdlog::error("save: cannot delete {}: {}", _saveFilePath.string(), error.message());
}

// Both containers must be emptied together, since a slot left in the index would point past the
// end of the table.
void XmlSaveImplementation::ClearHashTable() {
  _saveTable.clear();
  _saveIndex.clear();
}

bool XmlSaveImplementation::HasKey(const std::string& key) const { return _saveIndex.contains(key); }

void XmlSaveImplementation::SetValue(const std::string& key, const std::string& value) {
  // The table's size before the insertion is the slot the new entry will take: with two entries
  // stored, a new key gets slot 2. Slots stay valid because single entries are never erased.
  const auto [slot, inserted] = _saveIndex.try_emplace(key, _saveTable.size());
  if (inserted) {
    _saveTable.emplace_back(key, value);
  } else {
    _saveTable[slot->second].second = value;
  }
}

const std::string& XmlSaveImplementation::Lookup(const std::string& key) const {
  const auto slot = _saveIndex.find(key);
  assert(slot != _saveIndex.end() && "typed save getters are only called for keys HasKey confirmed");
  // Static, so the returned reference outlives the call. With assertions compiled out, an absent
  // key reads as empty text: GetString() returns it, and the converting getters throw.
  static const std::string none;
  return slot == _saveIndex.end() ? none : _saveTable[slot->second].second;
}

int32_t XmlSaveImplementation::GetInt(const std::string& key) const {
  const std::string& text = Lookup(key);
  int32_t value = 0;
  // "2147483648" is one past the range and throws here, though GetInt64() reads it.
  if (!ParseNumber(text, value)) throw SaveFormatError(key, text, "a 32-bit integer");
  return value;
}

int64_t XmlSaveImplementation::GetInt64(const std::string& key) const {
  const std::string& text = Lookup(key);
  int64_t value = 0;
  if (!ParseNumber(text, value)) throw SaveFormatError(key, text, "a 64-bit integer");
  return value;
}

std::string XmlSaveImplementation::GetString(const std::string& key) const { return Lookup(key); }

bool XmlSaveImplementation::GetBool(const std::string& key) const {
  const std::string& text = Lookup(key);
  const std::string_view word = Trim(text);
  if (EqualsIgnoringCase(word, "true")) return true;
  if (EqualsIgnoringCase(word, "false")) return false;
  // The error carries the stored text untrimmed. Words such as "1" or "yes" end up here as well.
  throw SaveFormatError(key, text, "True or False");
}

double XmlSaveImplementation::GetDouble(const std::string& key) const {
  const std::string& text = Lookup(key);
  double value = 0.0;
  // The general format takes fixed and exponent notation alike, so "1500" and "1.5e3" give the
  // same value.
  if (!ParseNumber(text, value, std::chars_format::general)) throw SaveFormatError(key, text, "a 64-bit float");
  return value;
}

float XmlSaveImplementation::GetFloat(const std::string& key) const {
  const std::string& text = Lookup(key);
  float value = 0.0f;
  // Parsed directly as a float, so "1e39" throws here while GetDouble() accepts it.
  if (!ParseNumber(text, value, std::chars_format::general)) throw SaveFormatError(key, text, "a 32-bit float");
  return value;
}
