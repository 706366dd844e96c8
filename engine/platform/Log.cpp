#include "engine/platform/Log.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include "engine/platform/DataFolder.h"

namespace engine {

bool Log::Setup(spdlog::level::level_enum level, const std::filesystem::path& file, std::size_t rotateBytes,
                std::size_t keptFiles) {
  // Two threads setting up at once would race on the registry's default logger.
  static std::mutex setupMutex;
  std::lock_guard lock(setupMutex);

  std::vector<spdlog::sink_ptr> sinks;
  sinks.push_back(std::make_shared<spdlog::sinks::stderr_color_sink_mt>());
  std::string fileError;
  if (!file.empty()) {
    try {
      std::error_code ec;
      if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
      // spdlog counts the rotated files besides the current one.
      sinks.push_back(std::make_shared<spdlog::sinks::rotating_file_sink_mt>(
          file.string(), std::max<std::size_t>(rotateBytes, 1), std::max<std::size_t>(keptFiles, 1) - 1));
    } catch (const spdlog::spdlog_ex& error) {
      fileError = error.what();
    }
  }

  // set_default_logger replaces a logger of the same name, so calling twice is fine.
  auto logger = std::make_shared<spdlog::logger>(kLoggerName, sinks.begin(), sinks.end());
  logger->set_pattern("[%Y-%m-%d %H:%M:%S.%e] [%l] %v");
  logger->set_level(level);
  logger->flush_on(spdlog::level::info);
  spdlog::set_default_logger(logger);
  spdlog::set_level(level);
  if (!fileError.empty()) {
    spdlog::error("[platform] cannot open the log file {}: {}", file.string(), fileError);
    return false;
  }
  return true;
}

std::filesystem::path Log::StateFolder(const char* xdgStateHome, const char* home) {
  return DataFolder::BaseFolder(xdgStateHome, home, ".local/state");
}

std::filesystem::path Log::StateFolder() {
  return StateFolder(std::getenv("XDG_STATE_HOME"), DataFolder::Home().c_str());
}

}  // namespace engine
