#include "bench/AllocationCounter.h"

#include <execinfo.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

std::atomic<uint64_t> allocations{0};

// The kept call stacks: fixed storage, so that keeping one allocates nothing. The
// pages are only touched when stacks are kept.
constexpr int StackDepth = 20;
constexpr int MaxStacks = 100000;
struct Stack {
  void* frames[StackDepth];
  int depth;
  int64_t frame;  // the timed frame it was made in, from 0
};
Stack stacks[MaxStacks];
std::atomic<int> kept{0};
std::atomic<bool> timedFrame{false};
int64_t timedFrames = 0;  // counted only while stacks are kept
// The timed frames that were not steady (see FrameTally), by their number.
constexpr int MaxUnsteady = 100000;
int64_t unsteady[MaxUnsteady];
int unsteadyCount = 0;
const char* stacksFile = std::getenv("STAMPEDE_BENCH_ALLOC_STACKS");
thread_local bool inBacktrace = false;  // backtrace itself may allocate on first use

void KeepStack() {
  if (!stacksFile || !timedFrame.load(std::memory_order_relaxed) || inBacktrace) return;
  const int slot = kept.fetch_add(1, std::memory_order_relaxed);
  if (slot >= MaxStacks) return;
  inBacktrace = true;
  stacks[slot].depth = backtrace(stacks[slot].frames, StackDepth);
  stacks[slot].frame = timedFrames - 1;
  inBacktrace = false;
}

// Writes the kept stacks at the end of the program: the load address of this
// binary, the number of timed frames, the timed frames that were not steady, then one
// line a stack: the timed frame it was made in (from 0) and its return addresses.
struct StacksWriter {
  ~StacksWriter() {
    if (!stacksFile) return;
    FILE* out = std::fopen(stacksFile, "w");
    if (!out) return;
    if (FILE* maps = std::fopen("/proc/self/maps", "r")) {
      char self[4096];
      const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
      self[n > 0 ? n : 0] = 0;
      char line[4608];
      while (std::fgets(line, sizeof line, maps))
        if (n > 0 && std::strstr(line, self)) {
          std::fprintf(out, "base %.*s\n", static_cast<int>(std::strcspn(line, "-")), line);
          break;
        }
      std::fclose(maps);
    }
    std::fprintf(out, "frames %lld\n", static_cast<long long>(timedFrames));
    for (int i = 0; i < std::min(unsteadyCount, MaxUnsteady); ++i)
      std::fprintf(out, "unsteady %lld\n", static_cast<long long>(unsteady[i]));
    const int count = std::min(kept.load(), MaxStacks);
    for (int i = 0; i < count; ++i) {
      std::fprintf(out, "stack %lld", static_cast<long long>(stacks[i].frame));
      for (int k = 0; k < stacks[i].depth; ++k) std::fprintf(out, " %p", stacks[i].frames[k]);
      std::fputc('\n', out);
    }
    std::fclose(out);
  }
} stacksWriter;

void* Allocate(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  KeepStack();
  if (size == 0) size = 1;
  if (void* p = std::malloc(size)) return p;
  throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t align) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  KeepStack();
  const auto alignment = static_cast<std::size_t>(align);
  // aligned_alloc wants a size that is a multiple of the alignment.
  size = (size + alignment - 1) / alignment * alignment;
  if (size == 0) size = alignment;
  if (void* p = std::aligned_alloc(alignment, size)) return p;
  throw std::bad_alloc();
}

}  // namespace

namespace bench {
uint64_t AllocationCount() { return allocations.load(std::memory_order_relaxed); }

void SetTimedFrame(bool timed) {
  if (timed && stacksFile && timedFrames++ == 0) {
    // The first backtrace loads the unwinder, which allocates; not inside a frame.
    void* frames[2];
    inBacktrace = true;
    backtrace(frames, 2);
    inBacktrace = false;
  }
  timedFrame.store(timed, std::memory_order_relaxed);
}

void MarkFrameUnsteady() {
  if (stacksFile && timedFrames > 0 && unsteadyCount < MaxUnsteady) unsteady[unsteadyCount++] = timedFrames - 1;
}
}  // namespace bench

// The replaceable global forms; the nothrow and sized forms of the standard library
// fall back on these.
void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
