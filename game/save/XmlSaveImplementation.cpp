#include "game/save/XmlSaveImplementation.h"

#include <fcntl.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include <pugixml.hpp>
#include <spdlog/spdlog.h>

namespace fs = std::filesystem;

namespace {

constexpr const char* RootName = "SaveData";
constexpr std::string_view WhiteSpace = " \t\n\v\f\r";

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
  return error == std::errc() && stop == end;
}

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
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
  };
  auto isPart = [&](unsigned char c) { return isStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; };
  if (name.empty() || !isStart(static_cast<unsigned char>(name.front()))) return false;
  for (const char c : name.substr(1)) {
    if (!isPart(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// The concatenated text of every text and CDATA node below `node`.
void AppendInnerText(pugi::xml_node node, std::string& out) {
  for (pugi::xml_node child : node.children()) {
    if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
      out += child.value();
    } else if (child.type() == pugi::node_element) {
      AppendInnerText(child, out);
    }
  }
}

struct StringWriter final : pugi::xml_writer {
  std::string bytes;
  void write(const void* data, size_t size) override { bytes.append(static_cast<const char*>(data), size); }
};

std::string ErrnoText() { return std::strerror(errno); }

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

// Replaces `target` with `bytes` so that a reader sees either the old file or the whole
// new one, even across a crash or a power cut.
bool ReplaceFile(const fs::path& target, std::string_view bytes) {
  fs::path temporary = target;
  temporary += ".tmp";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    spdlog::error("save: cannot create {}: {}", temporary.string(), ErrnoText());
    return false;
  }
  bool ok = WriteAll(fd, bytes);
  if (!ok) spdlog::error("save: cannot write {}: {}", temporary.string(), ErrnoText());
  if (ok && ::fsync(fd) != 0) {
    spdlog::error("save: cannot flush {} to disk: {}", temporary.string(), ErrnoText());
    ok = false;
  }
  if (::close(fd) != 0 && ok) {
    spdlog::error("save: cannot close {}: {}", temporary.string(), ErrnoText());
    ok = false;
  }
  if (ok && ::rename(temporary.c_str(), target.c_str()) != 0) {
    spdlog::error("save: cannot replace {}: {}", target.string(), ErrnoText());
    ok = false;
  }
  if (!ok) {
    ::unlink(temporary.c_str());
    return false;
  }
  // The rename itself lives in the folder; without this a power cut may undo it.
  const int folder = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  return true;
}

bool ReadFile(const fs::path& path, std::string& bytes) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return !file.bad();
}

}  // namespace

XmlSaveImplementation::XmlSaveImplementation(const fs::path& folder) : _saveFilePath(folder / _saveFileName) {}

void XmlSaveImplementation::Save() {
  pugi::xml_document document;
  pugi::xml_node root = document.append_child(RootName);
  for (const auto& [key, value] : _saveTable) {
    if (!IsXmlName(key)) {
      spdlog::error("save: key \"{}\" cannot be an element name of {}; it is not written", key,
                    _saveFilePath.string());
      continue;
    }
    root.append_child(key.c_str()).text().set(value.c_str());
  }
  StringWriter writer;
  document.save(writer, "  ", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);

  std::error_code error;
  fs::create_directories(_saveFilePath.parent_path(), error);
  if (error) {
    spdlog::error("save: cannot create folder {}: {}", _saveFilePath.parent_path().string(), error.message());
    return;
  }
  ReplaceFile(_saveFilePath, writer.bytes);
}

void XmlSaveImplementation::Load() {
  std::error_code error;
  if (!fs::exists(_saveFilePath, error)) {
    if (error) spdlog::error("save: cannot look for {}: {}", _saveFilePath.string(), error.message());
    return;
  }
  std::string bytes;
  if (!ReadFile(_saveFilePath, bytes)) {
    spdlog::error("save: cannot read {}; starting from defaults", _saveFilePath.string());
    return;
  }

  pugi::xml_document document;
  // An element holding only white space keeps it, so a value of spaces round-trips; the
  // white space between elements is still dropped.
  const pugi::xml_parse_result result = document.load_buffer(
      bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_ws_pcdata_single, pugi::encoding_auto);
  const pugi::xml_node root = document.document_element();
  if (!result || !root) {
    fs::path corrupt = _saveFilePath;
    corrupt += ".corrupt";
    spdlog::error("save: {} is damaged ({} at byte {}); keeping it as {} and starting from defaults",
                  _saveFilePath.string(), result ? "no root element" : result.description(),
                  static_cast<long long>(result.offset), corrupt.string());
    fs::rename(_saveFilePath, corrupt, error);
    if (error) spdlog::error("save: cannot keep {} as {}: {}", _saveFilePath.string(), corrupt.string(), error.message());
    return;
  }

  for (const pugi::xml_node child : root.children()) {
    if (child.type() != pugi::node_element) continue;
    std::string text;
    AppendInnerText(child, text);
    SetValue(child.name(), text);
  }
}

void XmlSaveImplementation::DeleteSave() {
  std::error_code error;
  fs::remove(_saveFilePath, error);
  if (error) spdlog::error("save: cannot delete {}: {}", _saveFilePath.string(), error.message());
}

void XmlSaveImplementation::ClearHashTable() {
  _saveTable.clear();
  _saveIndex.clear();
}

bool XmlSaveImplementation::HasKey(const std::string& key) const { return _saveIndex.contains(key); }

void XmlSaveImplementation::SetValue(const std::string& key, const std::string& value) {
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
  static const std::string none;
  return slot == _saveIndex.end() ? none : _saveTable[slot->second].second;
}

int32_t XmlSaveImplementation::GetInt(const std::string& key) const {
  const std::string& text = Lookup(key);
  int32_t value = 0;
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
  throw SaveFormatError(key, text, "True or False");
}

double XmlSaveImplementation::GetDouble(const std::string& key) const {
  const std::string& text = Lookup(key);
  double value = 0.0;
  if (!ParseNumber(text, value, std::chars_format::general)) throw SaveFormatError(key, text, "a 64-bit float");
  return value;
}

float XmlSaveImplementation::GetFloat(const std::string& key) const {
  const std::string& text = Lookup(key);
  float value = 0.0f;
  if (!ParseNumber(text, value, std::chars_format::general)) throw SaveFormatError(key, text, "a 32-bit float");
  return value;
}
