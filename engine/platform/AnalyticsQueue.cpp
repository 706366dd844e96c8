#include "engine/platform/AnalyticsQueue.h"

#include <algorithm>
#include <cassert>
#include <fstream>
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
  auto type = line.find("event_type");
  return line.is_object() && type != line.end() && type->is_string();
}

} // namespace

AnalyticsQueue::AnalyticsQueue(fs::path file, std::size_t maxEvents)
    : _file(std::move(file)), _maxEvents(maxEvents) {
  assert(_maxEvents >= 1 && "the analytics queue must hold at least one event");
  if (_maxEvents == 0) _maxEvents = 1;
  Load();
}

void AnalyticsQueue::Load() {
  std::error_code error;
  if (_file.empty() || !fs::exists(_file, error)) {
    _fileInSync = false;
    return;
  }
  std::optional<std::string> text = ReadWholeFile(_file);
  if (!text) {
    spdlog::error("[analytics] cannot read the queue {}; starting empty", _file.string());
    return;
  }
  std::istringstream lines(*text);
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
    _events.push_back(std::move(parsed));
  }
  _fileInSync = headerSeen && damaged == 0;
  if (damaged > 0) {
    spdlog::warn("[analytics] {} unreadable line(s) in the queue {} were dropped", damaged,
                 _file.filename().string());
    _dropped += damaged;
  }
  DropPastLimit();
  if (!_fileInSync) Rewrite();
}

void AnalyticsQueue::DropPastLimit() {
  if (_events.size() <= _maxEvents) return;
  std::size_t excess = _events.size() - _maxEvents;
  _events.erase(_events.begin(), _events.begin() + static_cast<std::ptrdiff_t>(excess));
  _dropped += static_cast<std::int64_t>(excess);
  _fileInSync = false;
}

void AnalyticsQueue::Rewrite() {
  std::string text = nlohmann::json{{"format", kFormat}, {"dropped", _dropped}}.dump() + "\n";
  for (const nlohmann::json& event : _events) text += event.dump() + "\n";
  _fileInSync = WriteFileAtomically(_file, text);
}

void AnalyticsQueue::Append(const std::vector<nlohmann::json>& events) {
  if (events.empty()) return;
  for (const nlohmann::json& event : events) {
    assert(IsEvent(event) && "queued analytics events carry an event_type");
    _events.push_back(event);
  }
  DropPastLimit();
  if (!_fileInSync) {
    Rewrite();
    return;
  }
  std::string text;
  for (const nlohmann::json& event : events) text += event.dump() + "\n";
  std::ofstream out(_file, std::ios::binary | std::ios::app);
  out << text;
  out.flush();
  if (!out) {
    spdlog::error("[analytics] cannot append to the queue {}", _file.string());
    _fileInSync = false;
  }
}

std::vector<nlohmann::json> AnalyticsQueue::Front(std::size_t count) const {
  count = std::min(count, _events.size());
  return {_events.begin(), _events.begin() + static_cast<std::ptrdiff_t>(count)};
}

void AnalyticsQueue::PopFront(std::size_t count) {
  count = std::min(count, _events.size());
  if (count == 0) return;
  _events.erase(_events.begin(), _events.begin() + static_cast<std::ptrdiff_t>(count));
  Rewrite();
}

} // namespace engine
