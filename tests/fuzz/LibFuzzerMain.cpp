// One libFuzzer binary per entry point: built with -DSTAMPEDE_FUZZ_TARGET=<function>
// by the STAMPEDE_FUZZ build (scripts/fuzz.sh).
#include "tests/fuzz/FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::STAMPEDE_FUZZ_TARGET(data, size);
}
