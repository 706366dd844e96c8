#pragma once
// Whole-file reads and crash-safe replacement of the small files the game keeps in its
// data folder (save, preferences, analytics queue).

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// What a write did: empty `error` on success, else why it failed (for the caller's log).
struct WriteResult {
  std::string error;
  explicit operator bool() const { return error.empty(); }
};

// Replaces the file with the given contents so that a reader, or the next start after
// a crash or a power cut, sees either the old file or the whole new one: the bytes go
// to a fresh temporary file beside it (never through a symlink), which is flushed to
// disk, renamed over the target, and the folder is flushed too before success is
// reported. A symlink in the target's place is replaced, not followed. The file gets
// the user's default permissions (0666 less the umask). On failure the old file is
// untouched and no temporary file is left. Never logs: the caller decides how often.
WriteResult WriteFileAtomically(const std::filesystem::path& file, std::string_view contents);

// Deletes the temporary files a writer of `file` killed mid-write left beside it
// ("<name>.tmp-<pid>-<n>" of a process that no longer runs). Readers call it on load.
void RemoveStaleTemporaries(const std::filesystem::path& file);

// Appends to a file (made when missing) without following a symlink; flushed to disk.
WriteResult AppendToFile(const std::filesystem::path& file, std::string_view contents);

enum class ReadStatus {
  Ok,
  Missing,   // nothing at that path
  NotAFile,  // a folder, a named pipe, a device... (never opened for a blocking read)
  TooLarge,  // larger than the caller's limit
  Failed,    // exists but cannot be read (permissions, I/O error)
};

struct FileRead {
  ReadStatus status = ReadStatus::Missing;
  std::string bytes;  // the whole file when Ok
  std::string error;  // why, when neither Ok nor Missing
};

// The small files the game reads are far below this; anything larger is not ours.
constexpr std::size_t kMaxSmallFileBytes = 4u << 20;

// Reads a whole regular file of at most `maxBytes`. Anything else in its place is
// reported without blocking (a named pipe with no writer does not hang the read).
FileRead ReadWholeFile(const std::filesystem::path& file, std::size_t maxBytes = kMaxSmallFileBytes);

// Moves a file that could not be used out of the way, to "<name><suffix>" or, when
// earlier copies exist, "<name><suffix>.1", ".2"..., never replacing one, so every
// damaged copy is kept. Works for folders and pipes too. Returns the new path, empty
// on failure (with the reason in `error` when given).
std::filesystem::path MoveAside(const std::filesystem::path& file, std::string_view suffix,
                                std::string* error = nullptr);

}  // namespace engine
