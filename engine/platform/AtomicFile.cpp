#include "engine/platform/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#include <spdlog/spdlog.h>

namespace engine {

namespace fs = std::filesystem;

namespace {

bool WriteAll(int fd, std::string_view contents) {
  const char* data = contents.data();
  std::size_t left = contents.size();
  while (left > 0) {
    ssize_t written = ::write(fd, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  return true;
}

// Makes the rename itself durable; failing here loses no data, so it is not an error.
void SyncFolder(const fs::path& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    (void)::fsync(fd);
    ::close(fd);
  }
}

} // namespace

bool WriteFileAtomically(const fs::path& file, std::string_view contents) {
  if (file.empty() || !file.has_filename()) {
    spdlog::error("[platform] refused to write a file without a name");
    return false;
  }
  // Unique per process and call, so two writers never share a temporary file.
  static std::atomic<unsigned> counter{0};
  fs::path temporary = file;
  temporary += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);

  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    spdlog::error("[platform] cannot write {}: {}", temporary.string(), std::strerror(errno));
    return false;
  }
  bool ok = WriteAll(fd, contents) && ::fsync(fd) == 0;
  int savedErrno = errno;
  ok = (::close(fd) == 0) && ok;
  if (ok && ::rename(temporary.c_str(), file.c_str()) != 0) {
    savedErrno = errno;
    ok = false;
  }
  if (!ok) {
    spdlog::error("[platform] cannot replace {}: {}", file.string(), std::strerror(savedErrno));
    std::error_code ignored;
    fs::remove(temporary, ignored);
    return false;
  }
  SyncFolder(file.has_parent_path() ? file.parent_path() : fs::path("."));
  return true;
}

std::optional<std::string> ReadWholeFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(buffer).str();
}

fs::path KeepDamagedCopy(const fs::path& file) {
  std::error_code error;
  for (int index = 0; index < 1000; ++index) {
    fs::path copy = file;
    copy += index == 0 ? std::string(".damaged") : ".damaged." + std::to_string(index);
    if (fs::exists(copy, error)) continue;
    if (fs::copy_file(file, copy, error)) return copy;
    break;
  }
  spdlog::error("[platform] cannot keep a copy of the damaged file {}{}", file.string(),
                error ? ": " + error.message() : std::string());
  return {};
}

} // namespace engine
