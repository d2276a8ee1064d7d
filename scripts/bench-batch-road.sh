#!/usr/bin/env bash
# Processor time per trial of the batch road on the PbSO4 examples, this tree against a reference
# commit (ab9c730 by default, the code before the distance table searched every translation),
# built beside it from `git archive` in build/bench-reference/ and never committed. Runs alternate
# between the two builds on one pinned core; the medians of the pairs are printed.
#   scripts/bench-batch-road.sh [trials per run (300000)] [pairs (5)] [core (last)] [commit]
set -euo pipefail
cd "$(dirname "$0")/.."
trials=${1:-300000}
pairs=${2:-5}
core=${3:-$(($(nproc) - 1))}
commit=${4:-ab9c730}
jobs=${JOBS:-4}

cmake -S . -B build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build build/release -j "$jobs" --target tarkel > /dev/null

reference=build/bench-reference/$commit
if [ ! -x "$reference/build/app/tarkel" ]; then
  rm -rf "$reference/src"
  mkdir -p "$reference/src"
  git archive "$commit" | tar -x -C "$reference/src"
  cmake -S "$reference/src" -B "$reference/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVARNEX_BUILD_TESTS=OFF -DVARNEX_BUILD_BENCH=OFF > /dev/null
  cmake --build "$reference/build" -j "$jobs" --target tarkel > /dev/null
fi

work=build/bench-batch-road
mkdir -p "$work"
# Seconds of processor time (user + system) of one run, from a fixed start.
cpu_seconds() {
  local binary=$1 example=$2
  local TIMEFORMAT='%U %S'
  { time taskset -c "$core" "$binary" --nogui --silent -i "examples/$example.xml" -n "$trials" \
      -o "$work/out.xml" > /dev/null; } 2>&1 | awk '{ print $1 + $2 }'
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# On a shared machine the fastest run of each build shows its own cost best; the median is
# printed beside it.
printf '%-12s %14s %14s %8s %14s %14s %8s   (%d trials per run, %d pairs, core %s)\n' example \
  "$commit us/tr" "this us/tr" ratio "fastest $commit" "fastest this" ratio "$trials" "$pairs" \
  "$core"
for example in PbSO4 PbSO4-CuKa; do
  : > "$work/$example.ref"
  : > "$work/$example.new"
  for ((p = 0; p < pairs; ++p)); do
    cpu_seconds "$reference/build/app/tarkel" "$example" >> "$work/$example.ref"
    cpu_seconds build/release/app/tarkel "$example" >> "$work/$example.new"
  done
  ref=$(median < "$work/$example.ref")
  new=$(median < "$work/$example.new")
  refFastest=$(sort -g "$work/$example.ref" | head -1)
  newFastest=$(sort -g "$work/$example.new" | head -1)
  awk -v e="$example" -v r="$ref" -v n="$new" -v rf="$refFastest" -v nf="$newFastest" \
    -v t="$trials" 'BEGIN { printf "%-12s %14.3f %14.3f %8.3f %14.3f %14.3f %8.3f\n", e,
      1e6 * r / t, 1e6 * n / t, n / r, 1e6 * rf / t, 1e6 * nf / t, nf / rf }'
done
