#pragma once
// Times frames one by one for a manual-time benchmark and adds up what they did: the
// share of a 60 fps frame they took, the heap allocations they made and the crowd
// members alive in them. Work done between timed frames (a restart, a volley being
// set up) counts for nothing.
#include <chrono>
#include <cstdint>

#include <benchmark/benchmark.h>

#include "bench/AllocationCounter.h"

namespace bench {

constexpr double FrameBudgetSeconds = 1.0 / 60.0;

class FrameTally {
 public:
  // Runs `frame` once, timed, inside the benchmark loop.
  template <class F>
  void Time(benchmark::State& state, F&& frame, int members = 0) {
    const uint64_t allocations = AllocationCount();
    SetTimedFrame(true);
    const auto start = std::chrono::steady_clock::now();
    frame();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    SetTimedFrame(false);
    _allocations += AllocationCount() - allocations;
    state.SetIterationTime(seconds);
    _seconds += seconds;
    if (seconds > _worst) _worst = seconds;
    _members += members;
    ++_frames;
  }

  // budget: the mean frame as a share of 1/60 s; worst: the slowest frame, the same way.
  void Report(benchmark::State& state, bool withMembers = true) const {
    if (_frames == 0) return;
    const double frames = static_cast<double>(_frames);
    state.counters["budget"] = _seconds / frames / FrameBudgetSeconds;
    state.counters["worst"] = _worst / FrameBudgetSeconds;
    state.counters["allocs"] = static_cast<double>(_allocations) / frames;
    if (withMembers) state.counters["members"] = static_cast<double>(_members) / frames;
  }

 private:
  double _seconds = 0;
  double _worst = 0;
  uint64_t _allocations = 0;
  int64_t _members = 0;
  int64_t _frames = 0;
};

}  // namespace bench
