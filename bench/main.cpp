// The benchmark binary: Google Benchmark's usual command line. The game's own
// information lines are left out of the output; warnings and errors stay.
#include <benchmark/benchmark.h>
#include <spdlog/spdlog.h>

#include "bench/GameSession.h"

int main(int argc, char** argv) {
  spdlog::set_level(spdlog::level::warn);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  bench::CloseServices();
  return 0;
}
