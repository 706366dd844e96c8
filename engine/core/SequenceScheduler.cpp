/*
 * Drives coroutines through a list of entries, each pairing a handle with its owner's life token.
 * Start runs a sequence up to its first wait; Resume then advances the waits once per frame and
 * continues those that are over, both through ResumeEntry. Ended entries only lose their handle
 * and stay in the list until Resume sweeps them out, so indices hold while sequences run.
 */
#include "engine/core/SequenceScheduler.h"

#include <algorithm>
#include <exception>

#include "engine/core/Component.h"
#include "engine/core/Time.h"

namespace engine {

namespace {
// Absorbs rounding: ten steps of 0.1 add up to slightly less than 1, and without this a one-second
// wait would take an eleventh frame.
constexpr double kWaitEpsilon = 1e-6;
}  // namespace

SequenceScheduler::~SequenceScheduler() { Clear(); }

void SequenceScheduler::Clear() {
  for (Entry& e : _entries)
    if (e.handle) e.handle.destroy();
  _entries.clear();
}

SequenceHandle SequenceScheduler::Start(Component& owner, Sequence sequence) {
  Sequence::Handle h = sequence.Release();
  // An empty sequence yields id 0, which reads as false; real ids start at 1.
  if (!h) return {};
  uint64_t id = _nextId++;
  _entries.push_back({h, &owner, owner.Life(), id, _clock.frameCount});
  ResumeEntry(_entries.size() - 1);
  return {id};
}

// Takes an index, and looks the entry up by id afterwards, because a sequence that starts another
// may reallocate the list.
void SequenceScheduler::ResumeEntry(size_t index) {
  Sequence::Handle h = _entries[index].handle;
  uint64_t id = _entries[index].id;
  _entries[index].running = true;
  h.resume();
  // The list may have grown while the sequence ran; find the entry again.
  auto it = std::find_if(_entries.begin(), _entries.end(), [id](auto& e) { return e.id == id; });
  if (it == _entries.end()) return;
  it->running = false;
  it->frameWaited = _clock.frameCount;
  if (h.done() || it->cancelled) {
    // An exception that escaped the sequence is rethrown once the coroutine is gone.
    std::exception_ptr error = h.done() ? h.promise().error : nullptr;
    h.destroy();
    // Emptied before the rethrow, so nothing destroys the frame a second time.
    it->handle = {};
    if (error) std::rethrow_exception(error);
  }
}

void SequenceScheduler::Resume() {
  // Sequences started during this pass lie beyond the count; they have already run up to their
  // first wait.
  size_t count = _entries.size();
  for (size_t i = 0; i < count; ++i) {
    Entry& e = _entries[i];
    if (!e.handle) continue;
    if (e.cancelled || !e.ownerLife->object || e.owner->State() == Component::Lifecycle::Destroyed) {
      e.handle.destroy();
      e.handle = {};
      continue;
    }
    if (e.frameWaited == _clock.frameCount) continue;  // began waiting this frame
    SequenceWait& w = e.handle.promise().wait;
    bool ready = false;
    switch (w.kind) {
      case SequenceWait::Kind::NextFrame: ready = true; break;
      case SequenceWait::Kind::GameSeconds:
        w.elapsed += _clock.deltaTime;
        ready = w.elapsed + kWaitEpsilon >= w.duration;
        break;
      case SequenceWait::Kind::RealSeconds:
        w.elapsed += _clock.unscaledDeltaTime;
        ready = w.elapsed + kWaitEpsilon >= w.duration;
        break;
      // An empty predicate counts as fulfilled.
      case SequenceWait::Kind::Until: ready = !w.until || w.until(); break;
    }
    if (ready) ResumeEntry(i);
  }
  std::erase_if(_entries, [](const Entry& e) { return !e.handle; });
}

// A coroutine must not be destroyed while it executes, so one that cancels itself is only flagged,
// and ResumeEntry destroys it once it suspends.
void SequenceScheduler::End(Entry& e) {
  if (e.running) {
    e.cancelled = true;
  } else {
    e.handle.destroy();
    e.handle = {};
  }
}

void SequenceScheduler::Cancel(uint64_t id) {
  for (Entry& e : _entries)
    if (e.id == id && e.handle) End(e);
}

void SequenceScheduler::CancelAllOf(const Component& owner) {
  for (Entry& e : _entries)
    if (e.owner == &owner && e.handle) End(e);
}

}  // namespace engine
