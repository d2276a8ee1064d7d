#!/usr/bin/env bash
# Installs what is missing, builds the program, solves an example from a random start and prints
# how close the solution came to the published structure. The example is the first argument,
# PbSO4, urea or PbSO4-CuKa (PbSO4 when none is given); examples/README.md describes them.
set -euo pipefail
cd "$(dirname "$0")/.."
example=${1:-PbSO4}
case "$example" in
  PbSO4 | urea | PbSO4-CuKa) trials=1000000 ;;
  *)
    echo "usage: $0 [PbSO4|urea|PbSO4-CuKa]" >&2
    exit 1
    ;;
esac

./scripts/install-deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build/release -j "$(nproc)" --target tarkel compare_solution

mkdir -p build/examples
solved=build/examples/$example-solved.xml
log=build/examples/$example-run.log
echo
echo "Solving examples/$example.xml from a random start ($trials trials)..."
start=$(date +%s%N)
build/release/app/tarkel --nogui --silent -i "examples/$example.xml" --randomize -n "$trials" \
  -o "$solved" > "$log"
ms=$((($(date +%s%N) - start) / 1000000))
printf 'Done in %d.%d s; the solution is in %s, the run'"'"'s output in %s\n\n' \
  $((ms / 1000)) $((ms % 1000 / 100)) "$solved" "$log"
build/release/app/compare_solution "examples/$example-published.xml" "$solved"
