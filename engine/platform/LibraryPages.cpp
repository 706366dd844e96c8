/*
 * Finds the mappings of given libraries in the process's memory map and tells the kernel to drop
 * their resident pages when none of them holds private data. Release() reads the maps text,
 * narrows it with Candidates(), checks the survivors through pagemap and only then calls
 * madvise(). LibraryPageWatch decides when to repeat this: it takes a baseline on the first frame
 * after a release and compares later frames with it. The small parsers at the top consume the
 * string view they are given, so their calls must follow the order of the fields.
 */
#include "engine/platform/LibraryPages.h"

#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace engine {

namespace {

// Without a final newline the rest of the text is the last line; the view is then empty, which
// ends the loop in Candidates().
std::string_view NextLine(std::string_view& text) {
  const std::size_t end = text.find('\n');
  const std::string_view line = text.substr(0, end);
  text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  return line;
}

std::string_view NextField(std::string_view& line) {
  const std::size_t start = line.find_first_not_of(' ');
  if (start == std::string_view::npos) {
    line = {};
    return {};
  }
  line.remove_prefix(start);
  // The last field has no space after it, so npos is brought down to the line's length.
  const std::size_t end = std::min(line.find(' '), line.size());
  const std::string_view field = line.substr(0, end);
  line.remove_prefix(end);
  return field;
}

// Parsing stops at the first character that is no digit of the base; text with no number at its
// start gives 0.
std::size_t ParseNumber(std::string_view text, int base) {
  std::size_t value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value, base);
  return value;
}

// "55f7d4640000-55f7d4646000 r-xp 00002000 fe:00 247498   /usr/bin/head".
bool ParseMapping(std::string_view line, LibraryPages::Mapping& mapping) {
  const std::string_view range = NextField(line);
  const std::size_t dash = range.find('-');
  if (dash == std::string_view::npos) return false;
  mapping = {};
  mapping.begin = ParseNumber(range.substr(0, dash), 16);
  mapping.end = ParseNumber(range.substr(dash + 1), 16);
  mapping.permissions = std::string(NextField(line));
  NextField(line);  // offset
  NextField(line);  // device
  NextField(line);  // inode
  // The path is taken as the whole rest of the line, not with NextField(), because it may contain
  // spaces.
  const std::size_t start = line.find_first_not_of(' ');
  if (start != std::string_view::npos) mapping.path = std::string(line.substr(start));
  // Candidates() indexes permissions[1] and [3], which relies on the length being exactly four.
  return mapping.end > mapping.begin && mapping.permissions.size() == 4;
}

std::string ReadAll(const char* path) {
  std::ifstream file(path);
  std::ostringstream text;
  if (file) text << file.rdbuf();
  return text.str();
}

// The resident pages of [begin, end) as /proc/self/pagemap tells them: a page is a
// file's while the process has not written it; a page it wrote (or whose copy went
// to swap) is its own.
struct PageCount {
  std::size_t resident = 0;
  bool anyOwn = false;
};

// pagemap holds one 8-byte entry per page, indexed by address: with 4096-byte pages, address
// 0x5000 is page 5 and its entry starts at byte 40. Entries are read in batches of up to 512.
PageCount CountPages(int pagemap, std::size_t begin, std::size_t end, std::size_t pageSize) {
  constexpr std::uint64_t Present = 1ull << 63, Swapped = 1ull << 62, FileOrShared = 1ull << 61;
  PageCount count;
  std::uint64_t entries[512];
  for (std::size_t page = begin / pageSize; page < end / pageSize;) {
    const std::size_t n = std::min<std::size_t>(std::size(entries), end / pageSize - page);
    const ssize_t got = pread(pagemap, entries, n * sizeof(entries[0]), static_cast<off_t>(page * sizeof(entries[0])));
    // A short or failed read reports an own page, which makes Release() skip the mapping.
    if (got != static_cast<ssize_t>(n * sizeof(entries[0]))) return {0, true};  // unknown: keep them
    for (std::size_t i = 0; i < n; ++i) {
      if ((entries[i] & Swapped) != 0 || ((entries[i] & Present) != 0 && (entries[i] & FileOrShared) == 0))
        count.anyOwn = true;
      if ((entries[i] & Present) != 0) ++count.resident;
    }
    page += n;
  }
  return count;
}

}  // namespace

std::vector<std::string> LibraryPages::Loaded() {
  std::vector<std::string> paths;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* list) {
        // The program itself and the kernel's vDSO come without a file name.
        if (info->dlpi_name == nullptr || info->dlpi_name[0] != '/') return 0;
        // Mappings are listed under the file's real path, not the link the loader followed.
        char real[PATH_MAX];
        // A library whose path no longer resolves is left out of the list.
        if (realpath(info->dlpi_name, real) != nullptr)
          static_cast<std::vector<std::string>*>(list)->emplace_back(real);
        // Zero tells dl_iterate_phdr() to go on to the next object.
        return 0;
      },
      &paths);
  return paths;
}

std::vector<LibraryPages::Mapping> LibraryPages::Candidates(std::string_view maps,
                                                            const std::vector<std::string>& paths) {
  std::vector<Mapping> candidates;
  while (!maps.empty()) {
    Mapping mapping;
    if (!ParseMapping(NextLine(maps), mapping)) continue;
    // "r-xp" and "r--p" pass; "rw-p" is writable and "r-xs" is shared, so both are dropped.
    if (mapping.permissions[1] != '-' || mapping.permissions[3] != 'p') continue;
    if (std::find(paths.begin(), paths.end(), mapping.path) == paths.end()) continue;
    candidates.push_back(std::move(mapping));
  }
  return candidates;
}

std::size_t LibraryPages::Release(const std::vector<std::string>& paths) {
  if (paths.empty()) return 0;
  const int pagemap = open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
  if (pagemap < 0) return 0;
  const auto pageSize = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  std::size_t released = 0;
  // Each Mapping owns its strings, so the maps text may be gone by the time the loop body runs.
  for (const Mapping& mapping : Candidates(ReadAll("/proc/self/maps"), paths)) {
    const PageCount pages = CountPages(pagemap, mapping.begin, mapping.end, pageSize);
    // One own page rules out the whole mapping: MADV_DONTNEED would discard its contents, and the
    // next read would bring the file's original bytes instead.
    if (pages.resident == 0 || pages.anyOwn) continue;
    // Every resident page is the file's: the next read maps the same bytes again
    // from the page cache.
    if (madvise(reinterpret_cast<void*>(mapping.begin), mapping.end - mapping.begin, MADV_DONTNEED) == 0)
      released += pages.resident * pageSize;
  }
  close(pagemap);
  return released;
}

std::size_t LibraryPages::ResidentFileBytes() {
  const int fd = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char text[128];
  const ssize_t length = read(fd, text, sizeof(text) - 1);
  close(fd);
  if (length <= 0) return 0;
  // "size resident shared text lib data dt", in pages.
  std::string_view line(text, static_cast<std::size_t>(length));
  // Skips the size and resident columns to reach the shared one.
  NextField(line);
  NextField(line);
  return ParseNumber(NextField(line), 10) * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

LibraryPageWatch::LibraryPageWatch(std::vector<std::string> libraries, std::size_t slack, int minFrames)
    : _libraries(std::move(libraries)), _slack(slack), _minFrames(std::max(1, minFrames)) {}

// Resetting the count makes the next AfterFrame() call record a new baseline.
std::size_t LibraryPageWatch::ReleaseNow() {
  _framesSinceRelease = 0;
  return LibraryPages::Release(_libraries);
}

bool LibraryPageWatch::AfterFrame(std::size_t residentFileBytes) {
  ++_framesSinceRelease;
  // Pages used every frame have been read in again by now, so they count as baseline, not growth.
  // The same happens on the first frame after construction.
  if (_framesSinceRelease == 1) _settledBytes = residentFileBytes;
  // With minFrames 3, a slack of 8 MB and a baseline of 40 MB, 60 MB on the second frame does
  // nothing; on the third frame 48 MB is still within the slack and 49 MB releases.
  if (_framesSinceRelease < _minFrames || residentFileBytes <= _settledBytes + _slack) return false;
  ReleaseNow();
  return true;
}

}  // namespace engine
