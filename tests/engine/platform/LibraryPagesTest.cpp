/*
 * Tests code that finds the memory mappings of named library files, drops their pages from memory,
 * and decides after which frames to do so. The choice of mappings is tested on lines of text, the
 * release on a real temporary file mapped into the test process, and the frame watch on made-up
 * page totals. The release tests rely on page contents that follow from the page number, so a page
 * that comes back wrong is noticed.
 */
#include "engine/platform/LibraryPages.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/engine/platform/TempFolder.h"
#include "tests/support/CaseNames.h"

namespace engine {
namespace {

using testing_support::PrintTo;

// The line is one row in the format of Linux's /proc/self/maps, and candidate says whether it
// should be picked.
struct CandidateCase {
  const char* name;
  const char* line;
  bool candidate;
};

class LibraryPagesCandidates : public ::testing::TestWithParam<CandidateCase> {};

TEST_P(LibraryPagesCandidates, TakesOnlyPrivateReadOnlyMappingsOfTheNamedFiles) {
  const CandidateCase& row = GetParam();
  // A writable anonymous mapping comes first, so the parser has to step over a line that does not
  // match before it meets the row.
  const std::string maps = std::string("7f0000000000-7f0000001000 rw-p 00000000 00:00 0 \n") + row.line + "\n";
  const std::vector<LibraryPages::Mapping> found = LibraryPages::Candidates(maps, {"/usr/lib/libdriver.so.1"});
  ASSERT_EQ(found.size(), row.candidate ? 1u : 0u);
  if (row.candidate) {
    // The accepted rows share one address range, so the expected numbers can be fixed here.
    EXPECT_EQ(found[0].begin, 0x7f1000000000u);
    EXPECT_EQ(found[0].end, 0x7f1000004000u);
    EXPECT_EQ(found[0].path, "/usr/lib/libdriver.so.1");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Maps, LibraryPagesCandidates,
    ::testing::Values(
        CandidateCase{"code", "7f1000000000-7f1000004000 r-xp 00002000 fe:00 1234   /usr/lib/libdriver.so.1", true},
        CandidateCase{"read-only data", "7f1000000000-7f1000004000 r--p 00000000 fe:00 1234 /usr/lib/libdriver.so.1",
                      true},
        CandidateCase{"writable data", "7f1000000000-7f1000004000 rw-p 00006000 fe:00 1234 /usr/lib/libdriver.so.1",
                      false},
        CandidateCase{"shared mapping", "7f1000000000-7f1000004000 r--s 00000000 fe:00 1234 /usr/lib/libdriver.so.1",
                      false},
        CandidateCase{"another library", "7f1000000000-7f1000004000 r-xp 00002000 fe:00 99 /usr/lib/libother.so.1",
                      false},
        CandidateCase{"a longer name", "7f1000000000-7f1000004000 r-xp 00002000 fe:00 99 /usr/lib/libdriver.so.1.2",
                      false},
        CandidateCase{"anonymous", "7f1000000000-7f1000004000 r-xp 00000000 00:00 0", false},
        CandidateCase{"not a mapping", "Rss:                   8 kB", false}),
    testing_support::NameOfRow{});

// A file of `pages` pages, page i filled with the byte i, mapped privately.
class MappedFile {
 public:
  MappedFile(const std::filesystem::path& path, std::size_t pages, int protection) : _pages(pages) {
    const std::size_t pageSize = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    {
      // The block closes the stream, which flushes it, before the file is opened again and mapped.
      std::ofstream out(path, std::ios::binary);
      // The byte wraps after 256 pages: page 257 holds 1 again, and the cast in ReadsAsTheFile
      // wraps the same way.
      for (std::size_t i = 0; i < pages; ++i) out << std::string(pageSize, static_cast<char>(i));
    }
    char real[PATH_MAX];
    // The kernel lists a mapping under its resolved path, so that is the name to hand to Release.
    // If resolving fails, the path stays empty.
    if (realpath(path.c_str(), real) != nullptr) _path = real;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    _size = pages * pageSize;
    _bytes = static_cast<unsigned char*>(mmap(nullptr, _size, protection, MAP_PRIVATE, fd, 0));
    // The mapping keeps its own hold on the file, so the descriptor can go.
    close(fd);
  }
  ~MappedFile() {
    if (_bytes != MAP_FAILED) munmap(_bytes, _size);
  }
  bool Mapped() const { return _bytes != MAP_FAILED; }
  unsigned char* Bytes() const { return _bytes; }
  const std::string& Path() const { return _path; }
  std::size_t Size() const { return _size; }
  // Reads every page; false when a page holds other bytes than the file's.
  bool ReadsAsTheFile(std::size_t from = 0) const {
    const std::size_t pageSize = _size / _pages;
    bool same = true;
    for (std::size_t i = from * pageSize; i < _size; ++i)
      same = same && _bytes[i] == static_cast<unsigned char>(i / pageSize);
    return same;
  }

 private:
  std::size_t _pages;
  std::size_t _size = 0;
  std::string _path;
  unsigned char* _bytes = static_cast<unsigned char*>(MAP_FAILED);
};

TEST(LibraryPages, LetsGoOfPagesReadFromAFileAndReadsTheSameBytesAgain) {
  test::TempFolder folder;
  MappedFile file(folder.Path() / "code.bin", 1024, PROT_READ);
  ASSERT_TRUE(file.Mapped());
  // Reading every page first brings them all into memory; without it there would be no sure drop
  // to measure after the release.
  ASSERT_TRUE(file.ReadsAsTheFile());
  const std::size_t before = LibraryPages::ResidentFileBytes();

  const std::size_t released = LibraryPages::Release({file.Path()});

  EXPECT_EQ(released, file.Size());
  // The tenth left over allows for other file pages coming in between the two readings. With 4 KiB
  // pages the file is 4 MiB, and the total must fall by about 3.6 MiB or more.
  EXPECT_LE(LibraryPages::ResidentFileBytes() + file.Size() * 9 / 10, before);
  EXPECT_TRUE(file.ReadsAsTheFile());
  EXPECT_EQ(LibraryPages::Release({"/no/such/library.so"}), 0u);
}

TEST(LibraryPages, KeepsAMappingWithAPageTheProcessWrote) {
  // Relocated data: written once, then made read-only, no longer the file's bytes.
  test::TempFolder folder;
  MappedFile file(folder.Path() / "data.bin", 64, PROT_READ | PROT_WRITE);
  ASSERT_TRUE(file.Mapped());
  ASSERT_TRUE(file.ReadsAsTheFile(1));
  // Writing to a private mapping gives the process its own copy of page 0. The file cannot restore
  // it: dropping the page would bring back 0 in place of 0xAB.
  file.Bytes()[0] = 0xAB;
  // By its permissions the mapping now looks like any read-only candidate, so Release must notice
  // the written page by other means.
  ASSERT_EQ(mprotect(file.Bytes(), file.Size(), PROT_READ), 0);

  // One written page keeps the whole mapping: the 63 unchanged pages are not released either.
  EXPECT_EQ(LibraryPages::Release({file.Path()}), 0u);
  EXPECT_EQ(file.Bytes()[0], 0xAB);
  EXPECT_TRUE(file.ReadsAsTheFile(1));
}

TEST(LibraryPages, NamesTheLoadedLibrariesByTheirRealPaths) {
  const std::vector<std::string> loaded = LibraryPages::Loaded();
  bool libc = false;
  for (const std::string& path : loaded) {
    char real[PATH_MAX];
    ASSERT_NE(realpath(path.c_str(), real), nullptr) << path;
    // Resolving a path that is already real gives the same path, so equality shows that no symlink
    // is left in it.
    EXPECT_EQ(path, real);
    libc = libc || path.find("/libc.so") != std::string::npos;
  }
  EXPECT_TRUE(libc);
}

struct WatchCase {
  const char* name;
  std::vector<std::size_t> residentMb;  // the file pages after each frame
  // One answer for each entry of residentMb, in the same order.
  std::vector<bool> released;
};

class LibraryPageWatchFrames : public ::testing::TestWithParam<WatchCase> {};

TEST_P(LibraryPageWatchFrames, LetsGoWhenTheFilePagesGrewPastTheSlack) {
  const WatchCase& row = GetParam();
  // The slack is 4 MiB and the shortest gap between releases is 3 frames.
  LibraryPageWatch watch({}, std::size_t{4} << 20, 3);
  watch.ReleaseNow();
  std::vector<bool> released;
  for (std::size_t mb : row.residentMb) released.push_back(watch.AfterFrame(mb << 20));
  EXPECT_EQ(released, row.released);
}

// In "a compile" the mark is 50, so 52 is within the slack of 4 and 60 on the third frame is past
// it; the 51 that follows becomes the new mark. A total of 54 is exactly mark plus slack and does
// not count as past. In the third row 60 is too much by the second frame, but the release waits
// for the third.
INSTANTIATE_TEST_SUITE_P(
    Frames, LibraryPageWatchFrames,
    ::testing::Values(
        // The first frame after a release reads back what every frame reads: that is the mark.
        WatchCase{"steady", {50, 52, 53, 54, 53}, {false, false, false, false, false}},
        WatchCase{"a compile", {50, 52, 60, 51, 52, 52, 53}, {false, false, true, false, false, false, false}},
        WatchCase{"not sooner than three frames", {50, 60, 60, 60, 45, 45}, {false, false, true, false, false, false}},
        WatchCase{"growth within the slack", {50, 54, 54, 54}, {false, false, false, false}}),
    testing_support::NameOfRow{});

}  // namespace
}  // namespace engine
