#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: once in a normal build and once under
# AddressSanitizer and UndefinedBehaviorSanitizer (the window tests under Xvfb in both); the
# optimiser's tests and the threaded window tests under ThreadSanitizer; the CIF cross-check;
# then fuzzes the environment loader and the Fourier-map reader for a fixed number of runs when
# clang is there.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
jobs=${JOBS:-$(nproc)}

cmake -S . -B build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build/release -j "$jobs"
# The window tests drive a real toolkit under Xvfb, whose event timing follows the machine's load:
# a test that fails is run once more, and a real fault fails twice.
ctest --test-dir build/release --output-on-failure -j "$jobs" --repeat until-pass:2

cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=Debug -DVARNEX_SANITIZE=ON -DVARNEX_BUILD_BENCH=OFF
cmake --build build/asan -j "$jobs"
# The example solutions (label "example") take seconds in the normal build but minutes here; a
# short run of an example in the app tests takes the same road under the sanitizers. The kills
# during a save (label "slow") test the file system's side, the same in both builds.
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build/asan --output-on-failure -j "$jobs" -LE "example|slow" \
    --repeat until-pass:2

# Under ThreadSanitizer only the programs it runs are built: the optimiser's tests cover the
# run's thread and the values a window reads from another one, the threaded window tests the
# refreshes posted from the run. The toolkit's own libraries are not instrumented; what they do
# among themselves is left out.
cmake -S . -B build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNEX_TSAN=ON -DVARNEX_BUILD_BENCH=OFF
cmake --build build/tsan -j "$jobs" --target test_optim test_gui test_gui_objects test_gui_canvas
# Every pattern of a filter must match a test: a renamed test cannot drop out of this step unseen.
check_filter() {
  local program=$1 pattern
  local IFS=:
  for pattern in $2; do
    if ! "$program" --gtest_list_tests --gtest_filter="$pattern" | grep -q '^  '; then
      echo "ThreadSanitizer step: no test of $program matches '$pattern'" >&2
      return 1
    fi
  done
}
(cd build/tsan/tests && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" ./test_optim)
# The 3-D view's software renderer draws on the calling thread there (LP_NUM_THREADS=0).
(cd build/tsan/tests/gui &&
  export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/../../../../tests/gui/tsan.supp" &&
  run_gui() {
    check_filter "./$1" "$2" && ../../../../tests/gui/run-under-xvfb.sh "./$1" --gtest_filter="$2"
  } &&
  run_gui test_gui \
    'ThreadedRefresh*:MainWindow.ModelMessagesGoToTheStatusBarFromAnyThread:OptimizationRun*' &&
  run_gui test_gui_objects '*FromAnotherThread*' &&
  LP_NUM_THREADS=0 run_gui test_gui_canvas '*FromAnotherThread*:*MidRun*:WindowsNeverFreeze.*')

# The crystal tests' expected CIF files, read back by gemmi and cctbx. Where those cannot be
# imported the check says so; in CI (CI=true) that is a failure.
if /usr/bin/python3 -c 'import gemmi, iotbx.cif' 2>/dev/null; then
  tools/check_crystal_cif.py
else
  echo "CIF cross-check not run: python3-gemmi and python3-cctbx cannot be imported" >&2
  if [ "${CI:-}" = "true" ]; then
    exit 1
  fi
fi

if command -v clang++ >/dev/null 2>&1; then
  cmake -S . -B build/fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVARNEX_FUZZ=ON -DVARNEX_BUILD_TESTS=OFF -DVARNEX_BUILD_BENCH=OFF
  cmake --build build/fuzz -j "$jobs" --target fuzz_environment_load fuzz_grd_file
  # The environment files of the tests are the seeds, with the inputs the loader must refuse.
  mkdir -p build/fuzz/corpus
  cp tests/data/xml/*.xml fuzz/seeds/*.xml build/fuzz/corpus/
  # A fixed seed and run count make the run the same on every machine; the time is a bound.
  ASAN_OPTIONS=detect_leaks=1 build/fuzz/fuzz/fuzz_environment_load -seed=1 -runs=10000 \
    -max_total_time=120 \
    -timeout=10 -rss_limit_mb=2048 -dict=fuzz/environment.dict -print_final_stats=1 \
    build/fuzz/corpus
  # The Fourier-map reader and its iso-surface, from a few small maps.
  mkdir -p build/fuzz/corpus-grd
  cp fuzz/seeds/grd/*.grd build/fuzz/corpus-grd/
  ASAN_OPTIONS=detect_leaks=1 build/fuzz/fuzz/fuzz_grd_file -seed=1 -runs=500000 \
    -max_total_time=45 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 build/fuzz/corpus-grd
fi
