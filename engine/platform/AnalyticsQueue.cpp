/*
 * Holds queued event lines back to back in one string and mirrors them to a JSON-lines file.
 * Loading re-parses what the file holds; after that, added events change memory first, then the
 * limits are applied, and the disk is touched last. _fileInSync picks the kind of write: when file
 * and memory match, new lines are simply appended, while a dropped event, a damaged line or a
 * failed write makes the next write replace the whole file. Removing delivered events also
 * replaces it, since a file cannot be shortened at its front.
 */
#include "engine/platform/AnalyticsQueue.h"

#include <algorithm>
#include <cassert>
#include <sstream>
#include <string>
#include <system_error>

#include <spdlog/spdlog.h>

#include "engine/platform/AtomicFile.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

constexpr int kFormat = 1;

// Calling find before the object test is fine: on anything but an object it returns end().
bool IsEvent(const nlohmann::json& line) {
  auto type = line.find("event_type");
  return line.is_object() && type != line.end() && type->is_string();
}

}  // namespace

AnalyticsQueue::AnalyticsQueue(fs::path file, std::size_t maxEvents, std::size_t maxBytes)
    : _file(std::move(file)), _maxEvents(maxEvents), _maxBytes(maxBytes) {
  assert(_maxEvents >= 1 && "the analytics queue must hold at least one event");
  // The assert is gone in release builds, where a limit of 0 would drop each event as soon as it
  // was pushed.
  if (_maxEvents == 0) _maxEvents = 1;
  Load();
}

void AnalyticsQueue::Load() {
  // Stays false through the early returns, so the first append creates the file together with its
  // header.
  _fileInSync = false;
  if (_file.empty()) return;
  RemoveStaleTemporaries(_file);
  FileRead read = ReadWholeFile(_file);
  if (read.status == ReadStatus::Missing) return;
  if (read.status != ReadStatus::Ok) {
    std::string error;
    // Moved out of the way first, because the next rewrite would replace it.
    fs::path copy = MoveAside(_file, ".damaged", &error);
    spdlog::error("[analytics] cannot use the queue: {}; {}; starting empty", read.error,
                  copy.empty() ? error : "kept as " + copy.filename().string());
    return;
  }
  std::istringstream lines(read.bytes);
  std::string line;
  bool first = true;
  bool headerSeen = false;
  std::int64_t damaged = 0;
  while (std::getline(lines, line)) {
    bool wasFirst = first;
    first = false;
    if (line.empty()) continue;
    nlohmann::json parsed = nlohmann::json::parse(line, nullptr, false);
    if (wasFirst && parsed.is_object() && parsed.contains("format")) {
      auto dropped = parsed.find("dropped");
      if (dropped != parsed.end() && dropped->is_number_integer() && dropped->get<std::int64_t>() >= 0) {
        _dropped = dropped->get<std::int64_t>();
      }
      headerSeen = true;
      continue;
    }
    if (parsed.is_discarded() || !IsEvent(parsed)) {
      ++damaged;
      continue;
    }
    Push(parsed.dump());
  }
  // One bad line is enough to force a rewrite. With "dropped":4 in the header, two good events and
  // a torn third, the new file says 5 and holds two events.
  _fileInSync = headerSeen && damaged == 0;
  if (damaged > 0) {
    spdlog::warn("[analytics] {} unreadable line(s) in the queue {} were dropped", damaged, _file.filename().string());
    _dropped += damaged;
  }
  DropPastLimit();
  if (!_fileInSync) Rewrite();
}

void AnalyticsQueue::Push(std::string_view line) {
  _text.append(line);
  _text.push_back('\n');
  _ends.push_back(_text.size());
  _bytes += line.size() + 1;
}

// The view lasts only until _text changes. For lines of 10 and 20 characters _ends is 11, 32, so
// event 1 starts at 11 and is 32 - 11 - 1 = 20 long, without its newline.
std::string_view AnalyticsQueue::Line(std::size_t event) const {
  const std::size_t at = _firstEvent + event;
  const std::size_t begin = at == _firstEvent ? _firstByte : _ends[at - 1];
  return std::string_view(_text).substr(begin, _ends[at] - begin - 1);
}

void AnalyticsQueue::DropFront(std::size_t count) {
  count = std::min(count, Size());
  if (count == 0) return;
  _firstEvent += count;
  _firstByte = _ends[_firstEvent - 1];
  _bytes = _text.size() - _firstByte;
  // What went is let go of once it is half the text, so neither list keeps growing;
  // both keep their room.
  if (_firstByte > _text.size() / 2) {
    // With _ends 10, 20, 30, dropping one event only moves the marks (10 is not over 15); dropping
    // a second erases 20 bytes and leaves _ends as 10. Fewer bytes are moved than erased. The ends
    // must be shifted before _firstByte is cleared.
    _text.erase(0, _firstByte);
    for (std::size_t i = _firstEvent; i < _ends.size(); ++i) _ends[i] -= _firstByte;
    _ends.erase(_ends.begin(), _ends.begin() + static_cast<std::ptrdiff_t>(_firstEvent));
    _firstByte = 0;
    _firstEvent = 0;
  }
}

void AnalyticsQueue::DropPastLimit() {
  std::size_t excess = 0;
  // An event larger than _maxBytes on its own empties the queue, itself included.
  while (Size() > 0 && (Size() > _maxEvents || _bytes > _maxBytes)) {
    DropFront(1);
    ++excess;
  }
  if (excess == 0) return;
  _dropped += static_cast<std::int64_t>(excess);
  _fileInSync = false;
  spdlog::warn("[analytics] the queue is full ({} events, {} bytes at most): dropped the {} oldest, {} in all",
               _maxEvents, _maxBytes, excess, _dropped);
}

void AnalyticsQueue::Rewrite() {
  std::string text = nlohmann::json{{"format", kFormat}, {"dropped", _dropped}}.dump() + "\n";
  text.append(_text, _firstByte);
  WriteResult written = WriteFileAtomically(_file, text);
  _fileInSync = static_cast<bool>(written);
  NoteWrite(written);
}

void AnalyticsQueue::Append(const std::vector<nlohmann::json>& events) {
  std::string lines;
  for (const nlohmann::json& event : events) {
    assert(IsEvent(event) && "queued analytics events carry an event_type");
    lines += event.dump() + "\n";
  }
  AppendLines(lines);
}

void AnalyticsQueue::AppendLines(std::string_view lines) {
  if (lines.empty()) return;
  for (std::size_t begin = 0; begin < lines.size();) {
    std::size_t end = lines.find('\n', begin);
    if (end == std::string_view::npos) end = lines.size();
    Push(lines.substr(begin, end - begin));
    begin = end + 1;
  }
  // Must come before the sync test: with room for 1000, 998 queued and 5 added, 3 go, and the file
  // still holding them has to be rewritten.
  DropPastLimit();
  if (!_fileInSync) {
    Rewrite();
    return;
  }
  WriteResult written = AppendToFile(_file, lines);
  // A failed append may have left part of a line behind; the false flag has the next write replace
  // the file.
  _fileInSync = static_cast<bool>(written);
  NoteWrite(written);
}

void AnalyticsQueue::NoteWrite(const WriteResult& written) {
  if (!written && !_writeFailing) {
    spdlog::error("[analytics] the queue is kept in memory only: {}", written.error);
  } else if (written && _writeFailing) {
    spdlog::info("[analytics] the queue is written to {} again", _file.string());
  }
  _writeFailing = !written;
}

std::vector<nlohmann::json> AnalyticsQueue::Front(std::size_t count) const {
  count = std::min(count, Size());
  std::vector<nlohmann::json> events;
  events.reserve(count);
  // This parse throws on bad JSON, so AppendLines relies on its caller for valid lines.
  for (std::size_t i = 0; i < count; ++i) events.push_back(nlohmann::json::parse(Line(i)));
  return events;
}

// Delivered events are not added to _dropped. A count of 0 or an empty queue leaves the file
// untouched.
void AnalyticsQueue::PopFront(std::size_t count) {
  count = std::min(count, Size());
  if (count == 0) return;
  DropFront(count);
  Rewrite();
}

}  // namespace engine
