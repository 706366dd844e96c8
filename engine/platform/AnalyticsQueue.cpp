/*
 * Keeps events in memory and mirrors them to a file, choosing between a cheap append and a full
 * rewrite. _fileInSync decides: Append adds just its new lines while the file matches memory, and
 * otherwise the whole file is written again. Load, Append and PopFront all keep _events, _sizes
 * and _bytes in step, which DropPastLimit relies on.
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

bool IsEvent(const nlohmann::json& line) {
  // On a value that is not an object, find returns end(), so arrays and numbers are turned down
  // without an exception.
  auto type = line.find("event_type");
  return line.is_object() && type != line.end() && type->is_string();
}

}  // namespace

AnalyticsQueue::AnalyticsQueue(fs::path file, std::size_t maxEvents, std::size_t maxBytes)
    : _file(std::move(file)), _maxEvents(maxEvents), _maxBytes(maxBytes) {
  assert(_maxEvents >= 1 && "the analytics queue must hold at least one event");
  if (_maxEvents == 0) _maxEvents = 1;
  Load();
}

void AnalyticsQueue::Load() {
  // Stays false when the file is missing or cannot be read, so the first Append goes through
  // Rewrite and creates the header.
  _fileInSync = false;
  if (_file.empty()) return;
  RemoveStaleTemporaries(_file);
  FileRead read = ReadWholeFile(_file);
  if (read.status == ReadStatus::Missing) return;
  if (read.status != ReadStatus::Ok) {
    std::string error;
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
    // The false argument turns off exceptions: a bad line comes back as a discarded value and is
    // counted below.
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
    Push(std::move(parsed));
  }
  // A torn last line has no newline, and an append would run into it, so damage forces a rewrite.
  // With "dropped" at 3 and one bad line, the new header says 4.
  _fileInSync = headerSeen && damaged == 0;
  if (damaged > 0) {
    spdlog::warn("[analytics] {} unreadable line(s) in the queue {} were dropped", damaged, _file.filename().string());
    _dropped += damaged;
  }
  // The limits may be lower than in the run that wrote the file.
  DropPastLimit();
  if (!_fileInSync) Rewrite();
}

void AnalyticsQueue::Push(nlohmann::json event) {
  // The extra byte is the newline, so a 120-byte event counts as 121.
  _sizes.push_back(event.dump().size() + 1);
  _bytes += _sizes.back();
  _events.push_back(std::move(event));
}

void AnalyticsQueue::DropPastLimit() {
  std::size_t excess = 0;
  // Holding 5 events with room for 3 drops 2. A single event larger than _maxBytes goes too,
  // leaving the queue empty.
  while (!_events.empty() && (_events.size() > _maxEvents || _bytes > _maxBytes)) {
    _bytes -= _sizes.front();
    _sizes.pop_front();
    _events.pop_front();
    ++excess;
  }
  if (excess == 0) return;
  _dropped += static_cast<std::int64_t>(excess);
  // An append cannot take lines off the start of the file.
  _fileInSync = false;
  spdlog::warn("[analytics] the queue is full ({} events, {} bytes at most): dropped the {} oldest, {} in all",
               _maxEvents, _maxBytes, excess, _dropped);
}

void AnalyticsQueue::Rewrite() {
  std::string text = nlohmann::json{{"format", kFormat}, {"dropped", _dropped}}.dump() + "\n";
  for (const nlohmann::json& event : _events) text += event.dump() + "\n";
  WriteResult written = WriteFileAtomically(_file, text);
  _fileInSync = static_cast<bool>(written);
  NoteWrite(written);
}

void AnalyticsQueue::Append(const std::vector<nlohmann::json>& events) {
  if (events.empty()) return;
  for (const nlohmann::json& event : events) {
    assert(IsEvent(event) && "queued analytics events carry an event_type");
    Push(event);
  }
  DropPastLimit();
  if (!_fileInSync) {
    Rewrite();
    return;
  }
  std::string text;
  for (const nlohmann::json& event : events) text += event.dump() + "\n";
  WriteResult written = AppendToFile(_file, text);
  // A failed append may have left part of the text behind, so the next change rewrites everything.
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
  count = std::min(count, _events.size());
  return {_events.begin(), _events.begin() + static_cast<std::ptrdiff_t>(count)};
}

void AnalyticsQueue::PopFront(std::size_t count) {
  count = std::min(count, _events.size());
  if (count == 0) return;
  for (std::size_t i = 0; i < count; ++i) {
    _bytes -= _sizes.front();
    _sizes.pop_front();
    _events.pop_front();
  }
  // Sent events leave from the start of the file, which takes a rewrite; they do not count as
  // dropped.
  Rewrite();
}

}  // namespace engine
