#pragma once
// Times frames one by one for a manual-time benchmark and adds up what they did: the
// share of a 60 fps frame they took, the heap allocations they made and the crowd
// members alive in them. Work done between timed frames (a restart, a volley being
// set up) counts for nothing.
//
// Steady frames. A frame of play (TimePlay) is steady unless it is
//  - one of the first WarmUpFrames frames of its engine, the untimed ones (the loads
//    and start screens of its attempts) counted: a fresh engine's lists grow to the
//    level's size in its first attempt, as the first fall of a crowd, the first
//    bullets lent and the first kinds of component switched on find them too small;
//  - the frame in which its attempt ends: the win or lose comes with its screen, its
//    saved preferences and the level's analytics event.
// An attempt's loading frames are never timed, so its first timed frame is play and
// may be steady. `allocs` counts every timed frame; `steadyAllocs` only the steady
// ones, of which there were `steadyFrames`. Both are reported: the frames left out of
// the steady count still happen in a player's game, once per engine or per attempt.
#include <chrono>
#include <cstdint>

#include <benchmark/benchmark.h>

#include "bench/AllocationCounter.h"

namespace bench {

constexpr double FrameBudgetSeconds = 1.0 / 60.0;

// What makes a frame of play steady or not, known once it has run.
struct PlayFrame {
  int64_t engineFrames = 0;   // frames the engine has run, this one included
  bool attemptEnded = false;  // the attempt got its result in this frame
};

class FrameTally {
 public:
  // 10 s of game time: a level's first attempt with the bot at the controls lasts
  // about 6 s from its load, its start screen included.
  static constexpr int64_t WarmUpFrames = 600;

  static bool Steady(const PlayFrame& frame) { return frame.engineFrames > WarmUpFrames && !frame.attemptEnded; }

  // Runs `frame` once, timed, inside the benchmark loop.
  template <class F>
  void Time(benchmark::State& state, F&& frame, int members = 0) {
    const uint64_t allocations = AllocationCount();
    SetTimedFrame(true);
    const auto start = std::chrono::steady_clock::now();
    frame();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    SetTimedFrame(false);
    _lastAllocations = AllocationCount() - allocations;
    _allocations += _lastAllocations;
    state.SetIterationTime(seconds);
    _seconds += seconds;
    if (seconds > _worst) _worst = seconds;
    _members += members;
    ++_frames;
  }

  // A frame of play: Time, then `facts()` says what kind of frame it was (PlayFrame),
  // and the steady ones are counted apart as well.
  template <class F, class Facts>
  void TimePlay(benchmark::State& state, F&& frame, int members, Facts&& facts) {
    Time(state, frame, members);
    _play = true;
    if (Steady(facts())) {
      _steadyAllocations += _lastAllocations;
      ++_steadyFrames;
    } else {
      MarkFrameUnsteady();
    }
  }

  // budget: the mean frame as a share of 1/60 s; worst: the slowest frame, the same
  // way; allocs: allocations a timed frame; for play, steadyAllocs: allocations a
  // steady frame, and steadyFrames: how many of the timed frames were steady.
  void Report(benchmark::State& state, bool withMembers = true) const {
    if (_frames == 0) return;
    const double frames = static_cast<double>(_frames);
    state.counters["budget"] = _seconds / frames / FrameBudgetSeconds;
    state.counters["worst"] = _worst / FrameBudgetSeconds;
    state.counters["allocs"] = static_cast<double>(_allocations) / frames;
    if (_play) {
      state.counters["steadyFrames"] = static_cast<double>(_steadyFrames);
      if (_steadyFrames > 0)
        state.counters["steadyAllocs"] = static_cast<double>(_steadyAllocations) / static_cast<double>(_steadyFrames);
    }
    if (withMembers) state.counters["members"] = static_cast<double>(_members) / frames;
  }

 private:
  double _seconds = 0;
  double _worst = 0;
  uint64_t _allocations = 0;
  uint64_t _lastAllocations = 0;  // made in the frame timed last
  uint64_t _steadyAllocations = 0;
  int64_t _steadyFrames = 0;
  bool _play = false;  // frames were timed as play, so the steady counters mean something
  int64_t _members = 0;
  int64_t _frames = 0;
};

}  // namespace bench
