// The short soak ./test runs (scripts/soak.sh plays 500 levels under the sanitizers):
// twenty levels of the random bot in one process, each with its result and its
// memory in the log, and a clean exit.
#include <string>

#include <gtest/gtest.h>

#include "tests/e2e/ProgramRun.h"

namespace {

TEST(SoakE2E, TwentyRandomLevelsInOneRunEachEndAndTheRunExitsClean) {
  testing_support::TempDir dir;
  const e2e::RunResult run = e2e::RunProgram(dir.Path(), "--headless --autoplay random --levels 20 --seed 5", "", 600);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  for (int attempt = 1; attempt <= 20; ++attempt)
    EXPECT_NE(run.output.find("attempt " + std::to_string(attempt) + ": "), std::string::npos) << attempt;
  EXPECT_NE(run.output.find("attempt 20: "), std::string::npos);
  EXPECT_EQ(run.output.find("attempt 21: "), std::string::npos);
}

}  // namespace
