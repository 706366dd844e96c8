#pragma once
// The body of the benchmarks of a level in play: a session with `members` crowd
// members, one timed frame per iteration, and a fresh attempt (untimed) whenever one
// ends. Reports the frame tally, the attempts played and, when it draws, what the
// last frame drew.
#include <benchmark/benchmark.h>

#include "bench/GameSession.h"

namespace bench {

void RunPlay(benchmark::State& state, SessionSettings settings, int members);

}  // namespace bench
