#pragma once
// Whole-file reads and crash-safe replacement of small files (preferences, queues).

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Replaces the file with the given contents so that a reader, or the next start after
// a crash, sees either the old file or the new one, never a mix: the bytes go to a
// temporary file in the same folder, are flushed to disk, then renamed over the
// target. Logs and returns false on failure; the old file is then untouched.
bool WriteFileAtomically(const std::filesystem::path& file, std::string_view contents);

// The file's bytes; none when it does not exist or cannot be read.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& file);

// Copies a file that could not be understood to "<name>.damaged" (or ".damaged.1",
// ".damaged.2"... when earlier copies exist) so nothing is lost when it is replaced.
// Returns the copy's path, empty on failure.
std::filesystem::path KeepDamagedCopy(const std::filesystem::path& file);

} // namespace engine
