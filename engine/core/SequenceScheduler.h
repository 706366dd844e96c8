#pragma once
// Runs the sequences started on components: each runs at once up to its first wait,
// then resumes in the frame's sequence step (step 7) once its wait is over. A sequence
// ends with its owner, when its owner's object is deactivated, or when cancelled; an
// exception that escapes one is rethrown from the step that resumed it.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Sequence.h"

namespace engine {

class Component;
struct LifeToken;
struct TimeState;

class SequenceScheduler {
 public:
  explicit SequenceScheduler(const TimeState& clock) : _clock(clock) {}
  ~SequenceScheduler();
  SequenceScheduler(const SequenceScheduler&) = delete;
  SequenceScheduler& operator=(const SequenceScheduler&) = delete;

  SequenceHandle Start(Component& owner, Sequence sequence);
  void Cancel(uint64_t id);
  void CancelAllOf(const Component& owner);
  // Step 7: resumes every sequence whose wait is over; one that began waiting in
  // this frame waits at least until the next.
  void Resume();
  void Clear();

 private:
  struct Entry {
    Sequence::Handle handle;
    const Component* owner;
    std::shared_ptr<LifeToken> ownerLife;
    uint64_t id;
    int64_t frameWaited;  // frame in which the current wait began
    bool cancelled = false;
    bool running = false;
  };
  void ResumeEntry(size_t index);
  void End(Entry& e);  // now, or, while it runs, as soon as it yields

  const TimeState& _clock;
  std::vector<Entry> _entries;
  uint64_t _nextId = 1;
};

}  // namespace engine
