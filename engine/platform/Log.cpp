#include "engine/platform/Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

namespace engine {

namespace {

namespace fs = std::filesystem;

// "game.log" and 2 -> "game.2.log"; index 0 is the file itself.
fs::path RotatedName(const fs::path& file, std::size_t index) {
  if (index == 0) return file;
  fs::path name = file.parent_path() / file.stem();
  name += "." + std::to_string(index) + file.extension().string();
  return name;
}

// Opens the log for appending without following a symlink in its place, and without
// blocking on a named pipe: anything but a plain file is refused. Returns the
// descriptor, or -1 with the reason in `error`.
int OpenLogFile(const fs::path& file, bool truncate, std::string& error) {
  const int flags = O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  const int fd = ::open(file.c_str(), flags | (truncate ? O_TRUNC : 0), 0666);
  if (fd < 0) {
    // ENXIO: a named pipe that nobody reads.
    error = errno == ELOOP   ? "a symbolic link is in its place; it is not followed"
            : errno == ENXIO ? "it is not a plain file"
                             : std::strerror(errno);
    return -1;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    error = "it is not a plain file";
    ::close(fd);
    return -1;
  }
  return fd;
}

// A file sink rotated by size that, unlike spdlog's, never writes through a symlink:
// the file is opened with O_NOFOLLOW at set-up and after every rotation, and the older
// files are moved up by rename, which replaces a symlink at a rotated name instead of
// following it.
class RotatingLogSink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  // Returns null, with the reason in `error`, when the file cannot be opened.
  static std::shared_ptr<RotatingLogSink> Open(const fs::path& file, std::size_t rotateBytes, std::size_t keptFiles,
                                               std::string& error) {
    const int fd = OpenLogFile(file, false, error);
    if (fd < 0) return nullptr;
    return std::shared_ptr<RotatingLogSink>(new RotatingLogSink(file, rotateBytes, keptFiles, fd));
  }
  ~RotatingLogSink() override {
    if (_fd >= 0) ::close(_fd);
  }

 protected:
  void sink_it_(const spdlog::details::log_msg& message) override {
    spdlog::memory_buf_t line;
    formatter_->format(message, line);
    if (_fd >= 0 && _size > 0 && _size + line.size() > _rotateBytes) Rotate();
    if (_fd < 0) return;
    std::string_view rest(line.data(), line.size());
    while (!rest.empty()) {
      const ssize_t written = ::write(_fd, rest.data(), rest.size());
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) break;  // a full disk: the terminal still has the line
      rest.remove_prefix(static_cast<std::size_t>(written));
    }
    _size += line.size() - rest.size();
  }
  void flush_() override {}  // every line is written as it comes

 private:
  RotatingLogSink(fs::path file, std::size_t rotateBytes, std::size_t keptFiles, int fd)
      : _file(std::move(file)), _rotateBytes(rotateBytes), _keptFiles(keptFiles), _fd(fd) {
    struct stat info {};
    if (::fstat(_fd, &info) == 0) _size = static_cast<std::size_t>(info.st_size);
  }

  void Rotate() {
    ::close(_fd);
    _fd = -1;
    bool movedAway = _keptFiles <= 1;  // a single file is emptied in place
    for (std::size_t index = _keptFiles - 1; index > 0; --index) {
      const fs::path from = RotatedName(_file, index - 1);
      struct stat info {};
      if (::lstat(from.c_str(), &info) != 0) continue;
      const bool renamed = ::rename(from.c_str(), RotatedName(_file, index).c_str()) == 0;
      if (index == 1) movedAway = renamed;
    }
    // The file could not be moved: keep appending to it rather than lose its lines.
    std::string error;
    _fd = OpenLogFile(_file, movedAway, error);
    _size = 0;
    if (_fd < 0) {
      // The logger is busy with this very line: say it on the terminal directly.
      std::fprintf(stderr, "[platform] the log file %s cannot be reopened (%s); logging to the terminal only\n",
                   _file.c_str(), error.c_str());
      return;
    }
    struct stat info {};
    if (::fstat(_fd, &info) == 0) _size = static_cast<std::size_t>(info.st_size);
  }

  const fs::path _file;
  const std::size_t _rotateBytes;  // bytes a file may hold before the next line rotates it
  const std::size_t _keptFiles;    // the file and the older ones, at least 1
  int _fd = -1;                    // -1 once a reopen failed: the file is given up
  std::size_t _size = 0;           // bytes in the current file
};

}  // namespace

bool Log::Setup(spdlog::level::level_enum level, const std::filesystem::path& file, std::size_t rotateBytes,
                std::size_t keptFiles) {
  // Two threads setting up at once would race on the registry's default logger.
  static std::mutex setupMutex;
  std::lock_guard lock(setupMutex);

  std::vector<spdlog::sink_ptr> sinks;
  sinks.push_back(std::make_shared<spdlog::sinks::stderr_color_sink_mt>());
  std::string fileError;
  if (!file.empty()) {
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (auto sink = RotatingLogSink::Open(file, std::max<std::size_t>(rotateBytes, 1),
                                          std::max<std::size_t>(keptFiles, 1), fileError))
      sinks.push_back(std::move(sink));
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

}  // namespace engine
