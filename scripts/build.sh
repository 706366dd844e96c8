#!/usr/bin/env bash
# Configures and builds into build/: the targets named as arguments (for example
# `scripts/build.sh stampede`, the game alone), or everything without arguments;
# JOBS=N builds with N jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${JOBS:-$(nproc 2>/dev/null || echo 2)}"
cmake -S . -B build -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" > /dev/null
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build build -j "$jobs" "${targets[@]}"
