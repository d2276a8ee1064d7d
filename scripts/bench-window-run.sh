#!/usr/bin/env bash
# Compares the time per trial of a run started from the Monte-Carlo window, with the object
# windows only and with the pattern's graph and the crystal's 3-D view open too, with the batch
# road's on the PbSO4 example, under a virtual display. Arguments: trials per run (200000) and
# runs per road (5). The 3-D view's software renderer draws on the main thread
# (LP_NUM_THREADS=0), so that the search thread's time can be told from the windows'.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build build/release -j "${JOBS:-4}" --target bench_window_run
# The runs write their stop file into the current folder.
mkdir -p build/window-run
cd build/window-run
export GDK_BACKEND=x11 NO_AT_BRIDGE=1 LP_NUM_THREADS=0
xvfb-run -a -s "-screen 0 1280x1024x24" ../release/bench/bench_window_run "$@"
