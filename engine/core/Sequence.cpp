#include "engine/core/Sequence.h"

#include <array>
#include <new>

namespace engine {

namespace {

// Ended frames by size class (kFrameStep bytes each, up to kLargestKept); a larger
// frame goes back to the heap. Each thread keeps its own, as each runs its own engine.
constexpr std::size_t kFrameStep = 64;
constexpr std::size_t kLargestKept = 2048;
constexpr std::size_t kKeptPerClass = 256;

struct KeptFrame {
  KeptFrame* next;
};

struct FrameStore {
  std::array<KeptFrame*, kLargestKept / kFrameStep> first{};
  std::array<std::size_t, kLargestKept / kFrameStep> count{};
  bool open = true;  // false once the thread's store is gone: frames ended later (by
                     // objects destroyed at the program's exit) go to the heap
  ~FrameStore() {
    open = false;
    for (KeptFrame* f : first)
      while (f) {
        KeptFrame* next = f->next;
        ::operator delete(f);
        f = next;
      }
  }
};

thread_local FrameStore t_frames;

std::size_t SizeClass(std::size_t size) { return (size + kFrameStep - 1) / kFrameStep - 1; }

}  // namespace

void* Sequence::promise_type::operator new(std::size_t size) {
  if (size == 0 || size > kLargestKept || !t_frames.open) return ::operator new(size);
  const std::size_t c = SizeClass(size);
  if (KeptFrame* f = t_frames.first[c]) {
    t_frames.first[c] = f->next;
    --t_frames.count[c];
    return f;
  }
  return ::operator new((c + 1) * kFrameStep);
}

void Sequence::promise_type::operator delete(void* frame, std::size_t size) noexcept {
  if (!frame) return;
  if (size == 0 || size > kLargestKept || !t_frames.open) {
    ::operator delete(frame);
    return;
  }
  const std::size_t c = SizeClass(size);
  if (t_frames.count[c] >= kKeptPerClass) {
    ::operator delete(frame);
    return;
  }
  t_frames.first[c] = new (frame) KeptFrame{t_frames.first[c]};
  ++t_frames.count[c];
}

Sequence& Sequence::operator=(Sequence&& o) noexcept {
  if (this != &o) {
    if (_handle) _handle.destroy();
    _handle = o._handle;
    o._handle = {};
  }
  return *this;
}

Sequence::~Sequence() {
  if (_handle) _handle.destroy();
}

}  // namespace engine
