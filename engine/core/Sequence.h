#pragma once
// Timed sequences: C++20 coroutines started on a component. A sequence waits for
// the next frame, for seconds of game time, for seconds of real time, or until a
// condition holds; a wait ends on the first frame at which enough time has passed.
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>

namespace engine {

struct SequenceWait {
  enum class Kind { NextFrame, GameSeconds, RealSeconds, Until };
  Kind kind = Kind::NextFrame;
  double duration = 0;  // seconds, for the timed kinds
  double elapsed = 0;
  std::function<bool()> until;
};

class Sequence {
 public:
  struct promise_type {
    promise_type() noexcept {}  // g++ 12 would otherwise build it from the arguments
    Sequence get_return_object() { return Sequence(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { error = std::current_exception(); }
    // A sequence's frame is kept when it ends and given to the next sequence of its
    // size (the same coroutine, started again), so a steady frame's sequences take
    // nothing from the heap.
    static void* operator new(std::size_t size);
    static void operator delete(void* frame, std::size_t size) noexcept;
    SequenceWait wait;
    std::exception_ptr error;
  };
  using Handle = std::coroutine_handle<promise_type>;

  Sequence() = default;
  explicit Sequence(Handle h) : _handle(h) {}
  Sequence(Sequence&& o) noexcept : _handle(o._handle) { o._handle = {}; }
  Sequence& operator=(Sequence&& o) noexcept;
  Sequence(const Sequence&) = delete;
  ~Sequence();

  // Hands the coroutine over to the scheduler.
  Handle Release() {
    Handle h = _handle;
    _handle = {};
    return h;
  }

 private:
  Handle _handle{};
};

// Identifies a running sequence; stays valid (and reads as finished) after it ends.
struct SequenceHandle {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
};

namespace detail {
struct WaitAwaiter {
  SequenceWait wait;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) { h.promise().wait = std::move(wait); }
  void await_resume() const noexcept {}
};
}  // namespace detail

inline detail::WaitAwaiter NextFrame() { return {{SequenceWait::Kind::NextFrame, 0, 0, {}}}; }
inline detail::WaitAwaiter WaitForSeconds(double s) { return {{SequenceWait::Kind::GameSeconds, s, 0, {}}}; }
inline detail::WaitAwaiter WaitForSecondsRealtime(double s) { return {{SequenceWait::Kind::RealSeconds, s, 0, {}}}; }
inline detail::WaitAwaiter WaitUntil(std::function<bool()> predicate) {
  return {{SequenceWait::Kind::Until, 0, 0, std::move(predicate)}};
}

}  // namespace engine
