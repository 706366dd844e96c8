#pragma once
// The pages of shared libraries that the process has read, let go of once it no longer
// needs them. A page of a library's code stays in the resident set from its first use
// to the end of the run, though much of it is read once: the GL driver's compiler
// (LLVM, some 45 MB of code on llvmpipe) runs while the driver starts, while programs
// are made and while the first frames of a screen are drawn, and then sleeps. Letting
// go takes such pages out of the process's resident set only: the kernel keeps them
// in its page cache, and a page read again comes back from there in a minor fault.
// Only pages that hold nothing but the file's own bytes are let go, so nothing is lost.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class LibraryPages {
 public:
  // One mapping as /proc/<pid>/maps lists it.
  struct Mapping {
    std::size_t begin = 0;    // address of the first byte
    std::size_t end = 0;      // address past the last byte
    std::string permissions;  // "r-xp": read, write, execute, private or shared
    std::string path;         // empty for an anonymous mapping
  };

  // The real paths of the shared libraries loaded now, the program itself left out.
  static std::vector<std::string> Loaded();

  // Lets go of the resident pages of the mappings of the files in `paths` (real paths,
  // as Loaded() gives them) that hold only the file's bytes; the bytes let go.
  static std::size_t Release(const std::vector<std::string>& paths);

  // The mappings of `maps` (the text of a maps file) that belong to one of `paths` and
  // may hold only their file's bytes: private, and not writable. Release() checks
  // them page by page besides, for a page written before its mapping was made
  // read-only (relocated data) is the process's own.
  static std::vector<Mapping> Candidates(std::string_view maps, const std::vector<std::string>& paths);

  // Bytes of the process's resident pages that are shared or backed by files (the
  // "shared" column of /proc/self/statm); 0 where it cannot be read. Allocates nothing.
  static std::size_t ResidentFileBytes();
};

// Lets go of a set of libraries' pages again whenever the process's file pages have
// grown by `slack` since the frame after the last release (the pages read every frame
// are back by then): a driver that compiles while a new screen's first frames are
// drawn reads its compiler's code again, and only then.
class LibraryPageWatch {
 public:
  LibraryPageWatch() = default;
  LibraryPageWatch(std::vector<std::string> libraries, std::size_t slack, int minFrames);

  const std::vector<std::string>& Libraries() const { return _libraries; }
  // Lets go of the libraries' pages now; the bytes let go.
  std::size_t ReleaseNow();
  // After a frame, with LibraryPages::ResidentFileBytes() then: lets go when the file
  // pages grew past the slack, but not sooner than `minFrames` frames after the last
  // time. True when it let go.
  bool AfterFrame(std::size_t residentFileBytes);

 private:
  std::vector<std::string> _libraries;
  std::size_t _slack = 0;         // bytes
  int _minFrames = 0;             // frames between two releases at least
  std::size_t _settledBytes = 0;  // the file pages a frame after the last release
  int _framesSinceRelease = 0;
};

}  // namespace engine
