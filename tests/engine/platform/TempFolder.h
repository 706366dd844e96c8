#pragma once
// A fresh folder per test, removed afterwards, so tests can run in parallel processes.
#include "tests/support/TempDir.h"

namespace engine::test {
using TempFolder = testing_support::TempDir;
}  // namespace engine::test
