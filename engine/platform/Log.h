#pragma once
// One-call set-up of the program's log (spdlog): information and error levels to the
// terminal, optionally also to a file the caller names (under the data folder).

#include <filesystem>

#include <spdlog/common.h>

namespace engine {

class Log {
public:
  // Makes the default logger write "[time] [level] message" to standard error, and to
  // `file` when one is given (appended). Safe to call again: the later call replaces
  // the earlier set-up. Returns false (and still logs to the terminal) when the file
  // cannot be opened.
  static bool Setup(spdlog::level::level_enum level = spdlog::level::info,
                    const std::filesystem::path& file = {});

  static constexpr const char* kLoggerName = "stampede";
};

} // namespace engine
