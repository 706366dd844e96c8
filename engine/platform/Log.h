#pragma once
// One-call set-up of the program's log (spdlog): information and error levels to the
// terminal, optionally also to a file the caller names, rotated by size.

#include <cstddef>
#include <filesystem>

#include <spdlog/common.h>

namespace engine {

class Log {
 public:
  static constexpr std::size_t kRotateBytes = 1024 * 1024;  // a file is rotated at 1 MB
  static constexpr std::size_t kKeptFiles = 3;              // the file and two older ones

  // Makes the default logger write "[time] [level] message" to standard error, and to
  // `file` when one is given (appended; its folder is made when missing). At
  // `rotateBytes` the file becomes "<name>.1.<ext>", the older ones move up, and only
  // `keptFiles` files in all are kept. The file is never written through a symlink:
  // one in its place, or anything else that is not a plain file (a folder, a named
  // pipe), is refused at set-up and after each rotation. Safe to call again: the later
  // call replaces the earlier set-up. Returns false (and still logs to the terminal)
  // when the file cannot be opened.
  static bool Setup(spdlog::level::level_enum level = spdlog::level::info, const std::filesystem::path& file = {},
                    std::size_t rotateBytes = kRotateBytes, std::size_t keptFiles = kKeptFiles);

  static constexpr const char* kLoggerName = "stampede";
  static constexpr const char* kFileName = "stampede.log";
};

}  // namespace engine
