#!/usr/bin/env bash
# Fuzzes the loaders with libFuzzer: builds the fuzz_* targets with clang (address and
# undefined-behaviour sanitizers) into build-fuzz/ and runs them.
#
#   scripts/fuzz.sh                   every target, 1000000 inputs each
#   scripts/fuzz.sh save 200000       one target (save, preferences, template,
#                                     data_asset, command_line, replay), N inputs
#
# Each run starts from tests/fuzz/corpus/<target>/ and keeps what it learns in
# build-fuzz/corpus/<target>/; crashes land in build-fuzz/crashes/<target>/. Mend
# what a crash shows, then copy the crash input into tests/fuzz/corpus/<target>/ so
# ./test replays it for good (FuzzCorpus.*). To fold new coverage into the kept
# corpus: build-fuzz/fuzz_<target> -merge=1 tests/fuzz/corpus/<target> build-fuzz/corpus/<target>
set -euo pipefail
cd "$(dirname "$0")/.."
targets=(save preferences template data_asset command_line replay)
[ $# -ge 1 ] && targets=("$1")
runs="${2:-1000000}"
jobs="$(nproc 2>/dev/null || echo 2)"

scripts/deps.sh --fuzz
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSTAMPEDE_FUZZ=ON > /dev/null
cmake --build build-fuzz -j "$jobs" $(printf -- '--target fuzz_%s ' "${targets[@]}")

for t in "${targets[@]}"; do
  mkdir -p "build-fuzz/corpus/$t" "build-fuzz/crashes/$t"
  echo "fuzzing $t for $runs inputs"
  # Leaks are the sanitizer build's to find; a fuzz input must not stop on the
  # engine's one-time set-up kept for the whole run.
  ASAN_OPTIONS=detect_leaks=0 ALSOFT_DRIVERS=null SDL_VIDEODRIVER=dummy \
    "build-fuzz/fuzz_$t" -runs="$runs" -timeout=10 -rss_limit_mb=4096 \
    -artifact_prefix="build-fuzz/crashes/$t/" "build-fuzz/corpus/$t" "tests/fuzz/corpus/$t" \
    2>&1 | tee "build-fuzz/$t.log" | grep -E "^#[0-9]+ +(DONE|pulse)|ERROR|SUMMARY|crash" || true
  grep -E "^Done [0-9]+ runs" "build-fuzz/$t.log" || { echo "$t: the run did not finish (see build-fuzz/$t.log)"; exit 1; }
done
