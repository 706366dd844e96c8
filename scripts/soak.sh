#!/usr/bin/env bash
# Soak: many levels in one headless process each, built with the address,
# undefined-behaviour and leak sanitizers (build-sanitize/, as ./test --sanitize).
#
#   scripts/soak.sh [levels] [seed]      default 500 levels, seed 1 (JOBS=N builds with N jobs)
#
# First `--autoplay random` plays all the levels in one sanitized run; then `win` and
# `lose` runs of a tenth of the levels each, seeded, mix wins and losses. Any sanitizer
# finding or a non-zero exit fails the soak. Last the same random run is played in the
# ordinary build (build/), and its resident memory after the last level must stay
# within 5 MB of that after level 50 (or a tenth of the levels). The sanitized run's
# memory curve is printed too, but it is not the game's: the address sanitizer holds
# freed blocks in its quarantine and keeps what its allocator once took, so its
# resident memory climbs for hundreds of levels while the game's own heap gains a
# few kB a level.
set -euo pipefail
cd "$(dirname "$0")/.."
levels="${1:-500}"
seed="${2:-1}"
jobs="${JOBS:-$(nproc 2>/dev/null || echo 2)}"  # JOBS=4 on a shared machine
[ "$levels" -ge 2 ] || { echo "soak: at least 2 levels"; exit 2; }

scripts/deps.sh
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSTAMPEDE_SANITIZE=ON > /dev/null
cmake --build build-sanitize -j "$jobs" --target stampede
cmake -S . -B build -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" > /dev/null
cmake --build build -j "$jobs" --target stampede

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 ALSOFT_DRIVERS=null

finding() {  # log: shows a sanitizer report from its first line, if the log holds one
  grep -qE "ERROR: [A-Za-z]*Sanitizer|runtime error:" "$1" || return 1
  # halt_on_error ends the run at the report, whose stack is longer than any tail of it.
  grep -E -m 3 -A 40 "ERROR: [A-Za-z]*Sanitizer|runtime error:" "$1" | head -n 120 || true
}

play() {  # build mode count seed: one run, its log in $work/<build>-<mode>.log
  local log="$work/$1-$2.log" status=0
  "$1/stampede" --headless --autoplay "$2" --levels "$3" --seed "$4" --data-dir "$work/data-$1-$2" \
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
    cp "$log" "$1/soak-$2.log"
    echo "soak: the $1 $2 run failed ($failure); its log is $1/soak-$2.log"
    exit 1
  fi
  echo "soak: $1 $2, $(grep -c '^.*attempt [0-9]*:' "$log") levels, $(grep -c 'attempt [0-9]*: win at' "$log") won"
}

resident() {  # log attempt: the resident kB logged after that attempt
  sed -n "s/.*attempt $2: .*resident memory \([0-9]*\) kB.*/\1/p" "$1"
}

memory() {  # log: prints the resident memory curve; sets growth to the kB gained after level $early
  local before after step curve="" level
  before=$(resident "$1" "$early")
  after=$(resident "$1" "$levels")
  [ -n "$before" ] && [ -n "$after" ] || { echo "soak: the run did not log its memory"; exit 1; }
  growth=$(( after - before ))
  echo "soak: resident memory after level $early: $before kB, after level $levels: $after kB ($growth kB more)"
  step=$(( levels >= 10 ? levels / 10 : 1 ))
  for (( level = step; level <= levels; level += step )); do curve+=" $level:$(resident "$1" "$level")"; done
  echo "soak: resident kB by level:$curve"
}

start=$(date +%s)
early=$(( levels >= 500 ? 50 : (levels / 10 > 0 ? levels / 10 : 1) ))
play build-sanitize random "$levels" "$seed"
memory "$work/build-sanitize-random.log"
play build-sanitize win $(( levels / 10 > 0 ? levels / 10 : 1 )) "$seed"
play build-sanitize lose $(( levels / 10 > 0 ? levels / 10 : 1 )) "$(( seed + 1 ))"
play build random "$levels" "$seed"
memory "$work/build-random.log"
echo "soak: $(( $(date +%s) - start )) s"
if [ "$growth" -gt 5120 ]; then
  echo "soak: the game's memory grew by more than 5 MB"
  exit 1
fi
