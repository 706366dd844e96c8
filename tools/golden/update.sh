#!/usr/bin/env bash
# Regenerates the golden runs in tests/golden/ from the current build: run it when a
# change is meant to alter play, and say why in the commit that carries the new files.
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build}"
cmake --build "$build" --target stampede_tests -j "$(nproc 2>/dev/null || echo 2)" > /dev/null
rm -f tests/golden/level_*.txt
STAMPEDE_GOLDEN_UPDATE=1 "$build/stampede_tests" --gtest_filter='Levels/GoldenRunE2E.WinBot*' --gtest_brief=1
git status --short tests/golden
