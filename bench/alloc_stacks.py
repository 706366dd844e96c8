#!/usr/bin/env python3
"""Who allocates in the timed frames: reads the stacks a benchmark kept with
STAMPEDE_BENCH_ALLOC_STACKS=FILE and prints the commonest call paths, as
allocations a timed frame, with the benchmark binary's own symbols.

  STAMPEDE_BENCH_ALLOC_STACKS=/tmp/stacks.txt build/stampede_bench \\
      --benchmark_filter='BM_LevelFrame/1/'
  bench/alloc_stacks.py /tmp/stacks.txt [--binary build/stampede_bench] [--depth 4] [--steady]

A path is the stack's innermost calls of the game and engine (the allocator, the
standard library and nlohmann's own frames are left out), `--depth` of them. With
--steady only the steady frames of play count (see bench/FrameTally.h), as
allocations a steady frame.
"""
import argparse
import collections
import re
import subprocess

# Frames left out of a path, by name (a template's name may begin with its return type).
SKIPPED = re.compile(r"^(\S+ )?(operator new|std::|__gnu_cxx::|nlohmann::|\(anonymous namespace\)::(Allocate|KeepStack)|\?\?)")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("stacks")
    parser.add_argument("--binary", default="build/stampede_bench")
    parser.add_argument("--depth", type=int, default=4)
    parser.add_argument("--top", type=int, default=25)
    parser.add_argument("--steady", action="store_true", help="only the steady frames of play")
    args = parser.parse_args()

    base, frames, unsteady, made = 0, 0, set(), []
    with open(args.stacks) as f:
        for line in f:
            word, _, rest = line.partition(" ")
            if word == "base":
                base = int(rest, 16)
            elif word == "frames":
                frames = int(rest)
            elif word == "unsteady":
                unsteady.add(int(rest))
            elif word == "stack":
                frame, *addresses = rest.split()
                made.append((int(frame), [int(a, 16) for a in addresses if a != "(nil)"]))
    if args.steady:
        frames -= len(unsteady)
        made = [m for m in made if m[0] not in unsteady]
    stacks = [s for _, s in made]
    frames = max(1, frames)

    # Return addresses point after the call; one byte back lies inside it.
    own = sorted({a for s in stacks for a in s if a >= base})
    out = subprocess.run(["addr2line", "-f", "-C", "-e", args.binary] + [hex(a - base - 1) for a in own],
                         capture_output=True, text=True, check=True).stdout.splitlines()
    names = {a: out[2 * i].split("(")[0] for i, a in enumerate(own)}

    paths = collections.Counter()
    for s in stacks:
        calls = [names.get(a, "??") for a in s[1:]]
        calls = [c for c in calls if not SKIPPED.match(c)]
        paths[" <- ".join(calls[: args.depth])] += 1
    kind = "steady" if args.steady else "timed"
    print(f"{len(stacks) / frames:.4f} allocations a {kind} frame ({len(stacks)} in {frames} frames)")
    for path, n in paths.most_common(args.top):
        print(f"{n / frames:8.4f} {n:6d}  {path}")


if __name__ == "__main__":
    main()
