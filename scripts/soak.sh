#!/usr/bin/env bash
# Soak: many levels in one headless process each, built with the address,
# undefined-behaviour and leak sanitizers (build-sanitize/, as ./test --sanitize).
#
#   scripts/soak.sh [levels] [seed]      default 500 levels, seed 1 (JOBS=N builds with N jobs)
#
# First `--autoplay random` plays all the levels in one run, and the resident memory
# after the last one must stay within 5 MB of that after level 50 (or a tenth of the
# levels); then `win` and `lose` runs of a tenth of the levels each, seeded, mix wins
# and losses. Any sanitizer finding or a non-zero exit fails the soak.
set -euo pipefail
cd "$(dirname "$0")/.."
levels="${1:-500}"
seed="${2:-1}"
jobs="${JOBS:-$(nproc 2>/dev/null || echo 2)}"  # JOBS=4 on a shared machine
[ "$levels" -ge 2 ] || { echo "soak: at least 2 levels"; exit 2; }

scripts/deps.sh
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSTAMPEDE_SANITIZE=ON > /dev/null
cmake --build build-sanitize -j "$jobs" --target stampede

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 ALSOFT_DRIVERS=null

finding() {  # log: shows a sanitizer report from its first line, if the log holds one
  grep -qE "ERROR: [A-Za-z]*Sanitizer|runtime error:" "$1" || return 1
  # halt_on_error ends the run at the report, whose stack is longer than any tail of it.
  grep -E -m 3 -A 40 "ERROR: [A-Za-z]*Sanitizer|runtime error:" "$1" | head -n 120 || true
}

play() {  # mode count seed: one run, its log in $work/<mode>.log
  local log="$work/$1.log" status=0
  build-sanitize/stampede --headless --autoplay "$1" --levels "$2" --seed "$3" --data-dir "$work/data-$1" \
    > "$log" 2>&1 || status=$?
  local failure=""
  if finding "$log"; then
    failure="a sanitizer finding"
  elif [ "$status" -ne 0 ]; then
    tail -n 40 "$log"
    failure="exit $status"
  fi
  if [ -n "$failure" ]; then
    # The work folder goes at exit; the whole log stays beside the build.
    cp "$log" "build-sanitize/soak-$1.log"
    echo "soak: the $1 run failed ($failure); its log is build-sanitize/soak-$1.log"
    exit 1
  fi
  echo "soak: $1, $(grep -c '^.*attempt [0-9]*:' "$log") levels, $(grep -c ': win at' "$log") won"
}

resident() {  # log attempt: the resident kB logged after that attempt
  sed -n "s/.*attempt $2: .*resident memory \([0-9]*\) kB.*/\1/p" "$1"
}

start=$(date +%s)
play random "$levels" "$seed"
early=$(( levels >= 500 ? 50 : (levels / 10 > 0 ? levels / 10 : 1) ))
before=$(resident "$work/random.log" "$early")
after=$(resident "$work/random.log" "$levels")
[ -n "$before" ] && [ -n "$after" ] || { echo "soak: the run did not log its memory"; exit 1; }
growth=$(( after - before ))
echo "soak: resident memory after level $early: $before kB, after level $levels: $after kB ($growth kB more)"
step=$(( levels >= 10 ? levels / 10 : 1 ))
curve=""
for (( level = step; level <= levels; level += step )); do curve+=" $level:$(resident "$work/random.log" "$level")"; done
echo "soak: resident kB by level:$curve"
play win $(( levels / 10 > 0 ? levels / 10 : 1 )) "$seed"
play lose $(( levels / 10 > 0 ? levels / 10 : 1 )) "$(( seed + 1 ))"
echo "soak: $(( $(date +%s) - start )) s"
if [ "$growth" -gt 5120 ]; then
  echo "soak: the memory grew by more than 5 MB"
  exit 1
fi
