#pragma once
// Counts the heap allocations made through operator new in this binary (every
// thread), so a benchmark can report how many a frame makes. Memory that C code
// takes with malloc (Bullet's aligned allocator, Mesa, SDL, OpenAL) is not counted.
//
// Who makes them: with STAMPEDE_BENCH_ALLOC_STACKS=FILE in the environment, the call
// stack of every allocation made inside a timed frame is kept (up to 100 000 of
// them) and written to FILE as the program ends; bench/alloc_stacks.py reads it back
// with the benchmark's symbols, all of them or those of steady frames.
#include <cstdint>

namespace bench {

uint64_t AllocationCount();
// A timed frame begins (true) or ends (false).
void SetTimedFrame(bool timed);
// The timed frame that last ended was not a steady one (see FrameTally); the kept
// stacks say so, for bench/alloc_stacks.py --steady.
void MarkFrameUnsteady();

}  // namespace bench
