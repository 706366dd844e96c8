#include "engine/platform/Log.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

namespace engine {

bool Log::Setup(spdlog::level::level_enum level, const std::filesystem::path& file) {
  // Two threads setting up at once would race on the registry's default logger.
  static std::mutex setupMutex;
  std::lock_guard lock(setupMutex);

  std::vector<spdlog::sink_ptr> sinks;
  sinks.push_back(std::make_shared<spdlog::sinks::stderr_color_sink_mt>());
  std::string fileError;
  if (!file.empty()) {
    try {
      sinks.push_back(std::make_shared<spdlog::sinks::basic_file_sink_mt>(file.string(), false));
    } catch (const spdlog::spdlog_ex& error) {
      fileError = error.what();
    }
  }

  // set_default_logger replaces a logger of the same name, so calling twice is fine.
  auto logger = std::make_shared<spdlog::logger>(kLoggerName, sinks.begin(), sinks.end());
  logger->set_pattern("[%H:%M:%S.%e] [%l] %v");
  logger->set_level(level);
  logger->flush_on(spdlog::level::err);
  spdlog::set_default_logger(logger);
  spdlog::set_level(level);
  if (!fileError.empty()) {
    spdlog::error("[platform] cannot open the log file {}: {}", file.string(), fileError);
    return false;
  }
  return true;
}

} // namespace engine
