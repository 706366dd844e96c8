#pragma once
// The analytics events waiting for upload, kept in a bounded JSON-lines file in the
// data folder: a header line {"format":1,"dropped":N}, then one event object per
// line, oldest first. Past either limit (events, bytes of event lines) the oldest
// events are dropped, the drop is logged with its count, and the count is kept in
// the header, so it survives restarts. Not thread-safe: one owner at a time.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

struct WriteResult;

class AnalyticsQueue {
 public:
  // Reads what an earlier run left. Unreadable lines (a torn last line after a crash)
  // are logged and counted as dropped.
  AnalyticsQueue(std::filesystem::path file, std::size_t maxEvents, std::size_t maxBytes = kDefaultMaxBytes);

  static constexpr std::size_t kDefaultMaxBytes = 256u << 10;

  // Appends to the file, dropping the oldest past the limit. A failed write is
  // logged; the events stay queued in memory and reach the file on the next rewrite.
  void Append(const std::vector<nlohmann::json>& events);
  // The oldest `count` events (fewer when fewer are queued).
  std::vector<nlohmann::json> Front(std::size_t count) const;
  // Forgets the oldest `count` events, once they are delivered.
  void PopFront(std::size_t count);

  std::size_t Size() const { return _events.size(); }
  std::int64_t Dropped() const { return _dropped; }
  std::size_t MaxEvents() const { return _maxEvents; }
  std::size_t Bytes() const { return _bytes; }  // of the event lines, newlines included
  const std::filesystem::path& File() const { return _file; }

 private:
  void Load();
  void Rewrite();
  void DropPastLimit();
  void Push(nlohmann::json event);
  void NoteWrite(const WriteResult& written);  // logs a failure once until a success

  std::filesystem::path _file;
  std::size_t _maxEvents = 1000;  // at least 1
  std::size_t _maxBytes = kDefaultMaxBytes;
  std::deque<nlohmann::json> _events;  // oldest first
  std::deque<std::size_t> _sizes;      // bytes of each event's line, in step with _events
  std::size_t _bytes = 0;              // their sum
  std::int64_t _dropped = 0;           // events lost to the limit or to damage, ever
  bool _fileInSync = false;            // false: the next change rewrites the whole file
  bool _writeFailing = false;          // the last write failed (logged once)
};

}  // namespace engine
