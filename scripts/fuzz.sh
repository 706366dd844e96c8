#!/usr/bin/env bash
# Fuzzes the loaders with libFuzzer: builds the fuzz_* targets with clang (address and
# undefined-behaviour sanitizers) into build-fuzz/ and runs them.
#
#   scripts/fuzz.sh                   every target, 1000000 inputs each
#   scripts/fuzz.sh save 200000       one target (save, preferences, template,
#                                     data_asset, command_line, replay), N inputs
#   WORKERS=2 scripts/fuzz.sh template  the inputs split over two processes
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
jobs="${JOBS:-$(nproc 2>/dev/null || echo 2)}"  # JOBS=4 on a shared machine

scripts/deps.sh --fuzz
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSTAMPEDE_FUZZ=ON > /dev/null
cmake --build build-fuzz -j "$jobs" $(printf -- '--target fuzz_%s ' "${targets[@]}")

# WORKERS=N splits a target's inputs over N processes sharing its corpus (keep N small
# on a shared machine); each logs to build-fuzz/<target>.<n>.log.
workers="${WORKERS:-1}"

fuzz_one() {  # target inputs log
  # Leaks are the sanitizer build's to find; a fuzz input must not stop on the
  # engine's one-time set-up kept for the whole run.
  ASAN_OPTIONS=detect_leaks=0 ALSOFT_DRIVERS=null SDL_VIDEODRIVER=dummy \
    "build-fuzz/fuzz_$1" -runs="$2" -timeout=10 -rss_limit_mb=4096 \
    -artifact_prefix="build-fuzz/crashes/$1/" "build-fuzz/corpus/$1" "tests/fuzz/corpus/$1" \
    > "$3" 2>&1 || true
  grep -E "^Done [0-9]+ runs" "$3" || { grep -E -A30 "ERROR|SUMMARY" "$3" | head -n 40; echo "$1: the run did not finish (see $3)"; return 1; }
}

for t in "${targets[@]}"; do
  mkdir -p "build-fuzz/corpus/$t" "build-fuzz/crashes/$t"
  echo "fuzzing $t for $runs inputs ($workers worker(s))"
  if [ "$workers" -le 1 ]; then
    fuzz_one "$t" "$runs" "build-fuzz/$t.log"
    continue
  fi
  pids=()
  for (( n = 0; n < workers; n++ )); do
    fuzz_one "$t" $(( (runs + workers - 1) / workers )) "build-fuzz/$t.$n.log" &
    pids+=($!)
  done
  failed=0
  for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
  [ "$failed" -eq 0 ] || exit 1
done
