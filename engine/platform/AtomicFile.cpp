/*
 * Replaces, appends to, reads and sets aside files through POSIX calls. A replacement goes to a
 * temporary beside the target, is flushed, renamed over it, and the folder is flushed last, so a
 * reader finds the old contents or the new, not a mixture. The temporary's name carries the
 * process id, which lets the sweep for leftovers tell those of dead processes from those in use.
 * System call failures are turned into text in the results, and an empty text means success.
 */
#include "engine/platform/AtomicFile.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace engine {

namespace fs = std::filesystem;

namespace {

std::string Why(const std::string& what, const fs::path& path, int error) {
  return what + " " + path.string() + ": " + std::strerror(error);
}

// write may accept only part: if 4096 of 10000 bytes go, the loop continues with the other 5904.
// On false, errno still holds the cause for the caller's message.
bool WriteAll(int fd, std::string_view contents) {
  while (!contents.empty()) {
    const ssize_t written = ::write(fd, contents.data(), contents.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    contents.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// The rename lives in the folder: until the folder reaches the disk a power cut may
// undo it. A file system that cannot flush folders says EINVAL; nothing more is possible.
std::string SyncFolder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Why("cannot open the folder", folder, errno);
  std::string error;
  if (::fsync(fd) != 0 && errno != EINVAL) error = Why("cannot flush the folder", folder, errno);
  ::close(fd);
  return error;
}

fs::path FolderOf(const fs::path& file) { return file.has_parent_path() ? file.parent_path() : fs::path("."); }

}  // namespace

WriteResult WriteFileAtomically(const fs::path& file, std::string_view contents) {
  if (file.empty() || !file.has_filename()) return {"refused to write a file without a name"};
  // Unique per process and call, so two writers never share a temporary file; O_EXCL
  // and O_NOFOLLOW refuse anything already there, a planted symlink included.
  static std::atomic<unsigned> counter{0};
  // In the target's own folder, so the rename stays within one file system. Process 4321 writing
  // a.json first uses a.json.tmp-4321-0; RemoveStaleTemporaries depends on this layout.
  fs::path temporary = file;
  temporary += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);

  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return {Why("cannot create", temporary, errno)};
  std::string error;
  if (!WriteAll(fd, contents)) {
    error = Why("cannot write", temporary, errno);
  } else if (::fsync(fd) != 0) {
    error = Why("cannot flush", temporary, errno);
  }
  // The first error is the one kept. Flush and close come before the rename, since otherwise the
  // name could point to contents that never reached the disk.
  if (::close(fd) != 0 && error.empty()) error = Why("cannot close", temporary, errno);
  if (error.empty() && ::rename(temporary.c_str(), file.c_str()) != 0) error = Why("cannot replace", file, errno);
  if (!error.empty()) {
    ::unlink(temporary.c_str());
    return {error};
  }
  // The rename is done by now, so an error from here means the new contents are in place but may
  // not survive a power cut.
  return {SyncFolder(FolderOf(file))};
}

void RemoveStaleTemporaries(const fs::path& file) {
  const std::string prefix = file.filename().string() + ".tmp-";
  std::error_code error;
  // A folder that cannot be opened sets the error and gives an empty loop.
  for (const auto& entry : fs::directory_iterator(FolderOf(file), error)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(prefix, 0) != 0) continue;
    // atol stops at the second dash, so "4321-0" gives 4321. A name without a number gives 0 and
    // is removed.
    const pid_t writer = static_cast<pid_t>(std::atol(name.c_str() + prefix.size()));
    // Signal 0 delivers nothing and only asks whether the process exists. Errors other than ESRCH,
    // such as EPERM for another user's process, count as alive.
    if (writer > 0 && (::kill(writer, 0) == 0 || errno != ESRCH)) continue;  // still writing
    std::error_code ignored;
    fs::remove(entry.path(), ignored);
  }
}

// Not atomic: when writing fails midway, the bytes already added stay at the end of the file.
WriteResult AppendToFile(const fs::path& file, std::string_view contents) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return {Why("cannot open", file, errno)};
  std::string error;
  if (!WriteAll(fd, contents)) {
    error = Why("cannot append to", file, errno);
  } else if (::fsync(fd) != 0) {
    error = Why("cannot flush", file, errno);
  }
  ::close(fd);
  return {error};
}

FileRead ReadWholeFile(const fs::path& file, std::size_t maxBytes) {
  FileRead read;
  // Non-blocking: a named pipe without a writer would otherwise hang the open.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    // A file in the place of a folder on the way also means there is no such file.
    read.status = errno == ENOENT || errno == ENOTDIR ? ReadStatus::Missing : ReadStatus::Failed;
    if (read.status == ReadStatus::Failed) read.error = Why("cannot open", file, errno);
    return read;
  }
  struct stat info {};
  // Asks about the open descriptor rather than the path, so the answers concern the very file that
  // is read below. A size of exactly maxBytes is accepted.
  if (::fstat(fd, &info) != 0) {
    read.status = ReadStatus::Failed;
    read.error = Why("cannot inspect", file, errno);
  } else if (!S_ISREG(info.st_mode)) {
    read.status = ReadStatus::NotAFile;
    read.error = file.string() + " is not a plain file";
  } else if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) {
    read.status = ReadStatus::TooLarge;
    read.error = file.string() + " is larger than " + std::to_string(maxBytes) + " bytes";
  } else {
    read.status = ReadStatus::Ok;
    char buffer[16384];
    while (true) {
      const ssize_t got = ::read(fd, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        read.status = ReadStatus::Failed;
        read.error = Why("cannot read", file, errno);
        break;
      }
      if (got == 0) break;
      read.bytes.append(buffer, static_cast<std::size_t>(got));
      // Tested after each chunk, so at most one buffer beyond the limit is held: with a limit of
      // 20000, a second full read makes 32768 and stops.
      if (read.bytes.size() > maxBytes) {  // grew while being read
        read.status = ReadStatus::TooLarge;
        read.error = file.string() + " is larger than " + std::to_string(maxBytes) + " bytes";
        break;
      }
    }
  }
  ::close(fd);
  // A partial read is not handed out as if it were the file.
  if (read.status != ReadStatus::Ok) read.bytes.clear();
  return read;
}

// Tries a.json.damaged, then a.json.damaged.1, .2 and so on up to .9999, and never replaces an
// earlier copy when the no-replace rename works. Returns the new path, or an empty one on failure
// with the file left where it was.
fs::path MoveAside(const fs::path& file, std::string_view suffix, std::string* error) {
  int lastError = 0;
  for (int index = 0; index < 10000; ++index) {
    fs::path copy = file;
    copy += suffix;
    if (index > 0) copy += std::string(".").append(std::to_string(index));  // g++ 12 -O3 misreads "." + ...
    if (::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, copy.c_str(), RENAME_NOREPLACE) == 0) return copy;
    lastError = errno;
    // This name is taken, so the next number is tried; other errors, apart from the two handled
    // below, would not improve with another name.
    if (lastError == EEXIST) continue;
    if (lastError == EINVAL || lastError == ENOSYS) {
      // A file system without the no-replace rename: look first, then rename.
      std::error_code ignored;
      // symlink_status does not follow links, so a dangling link also counts as taken, as does a
      // name whose state cannot be read.
      if (fs::symlink_status(copy, ignored).type() != fs::file_type::not_found) continue;
      if (::rename(file.c_str(), copy.c_str()) == 0) return copy;
      lastError = errno;
    }
    break;
  }
  if (error) *error = Why("cannot move aside", file, lastError == EEXIST ? EEXIST : lastError);
  return {};
}

}  // namespace engine
