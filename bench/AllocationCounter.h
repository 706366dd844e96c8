#pragma once
// Counts the heap allocations made through operator new in this binary (every
// thread), so a benchmark can report how many a frame makes. Memory that C code
// takes with malloc (Bullet's aligned allocator, Mesa, SDL, OpenAL) is not counted.
#include <cstdint>

namespace bench {

uint64_t AllocationCount();

}  // namespace bench
