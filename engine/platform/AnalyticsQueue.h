#pragma once
// The analytics events waiting for upload, kept in a bounded JSON-lines file in the
// data folder: a header line {"format":1,"dropped":N}, then one event object per
// line, oldest first. Past either limit (events, bytes of event lines) the oldest
// events are dropped, the drop is logged with its count, and the count is kept in
// the header, so it survives restarts. Not thread-safe: one owner at a time.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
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
  // The same for events already written as lines: `lines` is one event object per
  // line, each ending in a newline. Once the queue's text has grown to its usual
  // length this takes nothing from the heap.
  void AppendLines(std::string_view lines);
  // The oldest `count` events (fewer when fewer are queued).
  std::vector<nlohmann::json> Front(std::size_t count) const;
  // Forgets the oldest `count` events, once they are delivered.
  void PopFront(std::size_t count);

  std::size_t Size() const { return _ends.size() - _firstEvent; }
  std::int64_t Dropped() const { return _dropped; }
  std::size_t MaxEvents() const { return _maxEvents; }
  std::size_t Bytes() const { return _bytes; }  // of the event lines, newlines included
  const std::filesystem::path& File() const { return _file; }

 private:
  void Load();
  void Rewrite();
  void DropPastLimit();
  void Push(std::string_view line);  // one event's line, without its newline
  void DropFront(std::size_t count);
  std::string_view Line(std::size_t event) const;  // 0: the oldest queued
  void NoteWrite(const WriteResult& written);      // logs a failure once until a success

  std::filesystem::path _file;
  std::size_t _maxEvents = 1000;  // at least 1
  std::size_t _maxBytes = kDefaultMaxBytes;
  // The queued events' lines, oldest first, each with its newline, from _firstByte on
  // (what lies before is delivered or dropped, and is let go of once it is half the
  // text); _ends[i] is where event i's line ends, from _firstEvent on.
  std::string _text;
  std::size_t _firstByte = 0;
  std::vector<std::size_t> _ends;
  std::size_t _firstEvent = 0;
  std::size_t _bytes = 0;      // of the queued lines, newlines included
  std::int64_t _dropped = 0;   // events lost to the limit or to damage, ever
  bool _fileInSync = false;    // false: the next change rewrites the whole file
  bool _writeFailing = false;  // the last write failed (logged once)
};

}  // namespace engine
