#!/usr/bin/env bash
# Case (a)'s full structure-factor update against the geometric kernel's limit: the kernel alone
# (500 reflections, 40 atom images, cosines only, fast, AVX2) takes T_kernel, the update of the
# case after one coordinate moved T_update; the ratio T_kernel / T_update is printed per round
# (the two measured one after the other on one pinned core), with the median and the ratio of
# the fastest of each.
#   scripts/bench-struct-factor-limit.sh [rounds (9)] [core (last)]
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-9}
core=${2:-$(($(nproc) - 1))}
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build build/release -j "${JOBS:-4}" --target bench_trial bench_geom_struct_factor > /dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for ((r = 0; r < rounds; ++r)); do
  kernel=$(taskset -c "$core" build/release/bench/bench_geom_struct_factor \
    --benchmark_filter='BM_GeomKernel/refl:500/points:40/sin:0/fast:1/isa:1' \
    --benchmark_min_time=1 2> /dev/null | awk '/BM_/ { print $4 }')
  updates=$(taskset -c "$core" build/release/bench/bench_trial sf-dump a "$work/a.txt" |
    awk '/updates_per_second/ { print $2 }')
  awk -v k="$kernel" -v u="$updates" 'BEGIN { printf "%.3f %.3f %.3f\n", k, 1e6 / u, k * u / 1e6 }'
done > "$work/rounds"
echo "kernel us, update us, ratio per round:"
cat "$work/rounds"
sort -k3 -g "$work/rounds" | awk '{ v[NR] = $3 } END { printf "median ratio %.3f\n", v[int((NR + 1) / 2)] }'
awk 'NR == 1 || $1 < k { k = $1 } NR == 1 || $2 < u { u = $2 } END { printf "fastest kernel %.3f us, fastest update %.3f us, ratio %.3f\n", k, u, k / u }' "$work/rounds"
