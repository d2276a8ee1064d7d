#!/usr/bin/env bash
# The real program on a virtual screen, driven as a user drives it: the measured PbSO4 example,
# its pattern's graph and its crystal's 3-D view open, a run of 3000000 trials started from the
# optimisation window, the pointer moved over the graph and the view for 20 seconds, then Stop.
# During the hover the run's trial count goes on rising on standard output (the run is not
# held up by the windows); Stop ends the run, which writes its stop file; Alt+Q ends the
# program with exit code 0. Arguments: the program and the examples folder.
#
# The controls are reached at their places in a main window of 1000 x 460 at (0, 0), as the
# toolkit lays them out on this screen.
set -u
tarkel=$1
examples=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

fail() {
  echo "FAIL: $*"
  tail -n 30 "$work/out.txt"
  kill "$pid" 2>/dev/null
  exit 1
}

click() {
  xdotool mousemove --sync "$1" "$2" click 1
  sleep 0.5
}

# A top-level window by its title, moved and sized.
place() {
  local id
  id=$(timeout 30 xdotool search --sync --name "$1" | head -1)
  [ -n "$id" ] || fail "no window titled $1"
  xdotool windowmove --sync "$id" "$2" "$3" windowsize --sync "$id" "$4" "$5"
  sleep 0.5
}

# The trial count of the run's last progress line on standard output.
last_trial() {
  grep -ao '^Trial :[0-9]*' out.txt | tail -1 | cut -d: -f2
}

"$tarkel" -i "$examples/PbSO4-CuKa.xml" >"$work/out.txt" 2>&1 &
pid=$!

about=$(timeout 60 xdotool search --sync --name '^About Tarkel$' | head -1)
[ -n "$about" ] || fail "no About box"
xdotool windowfocus --sync "$about" key Return
sleep 1
main=$(xdotool search --name '^TARKEL: ' | head -1)
[ -n "$main" ] || fail "no main window"
xdotool windowmove --sync "$main" 0 0 windowsize --sync "$main" 1000 460
sleep 1

# "Powder Diffraction", the pattern's menu "Pattern", "Show Graph".
click 167 45
click 478 125
click 506 150
place '^PbSO4 Cu Ka$' 0 480 640 500
# "Crystals", the crystal's menu "Display", "3D Display".
click 49 45
click 366 125
click 355 151
place '^PbSO4$' 650 480 500 500

# "Global Optimization": 3000000 trials, then "Run/Stop", "Run Optimization".
click 519 45
click 230 400
xdotool windowfocus --sync "$main" key ctrl+a type 3000000
xdotool key Return
click 230 125
click 230 151
for _ in $(seq 300); do
  [ -n "$(last_trial)" ] && break
  sleep 0.1
done
[ -n "$(last_trial)" ] || fail "the run did not start"

# Back and forth over the graph and the view; every 5 s the count must have risen.
previous=$(last_trial)
for round in 1 2 3 4; do
  end=$((SECONDS + 5))
  while [ "$SECONDS" -lt "$end" ]; do
    xdotool mousemove $((20 + RANDOM % 600)) $((500 + RANDOM % 420))
    sleep 0.03
    xdotool mousemove $((670 + RANDOM % 460)) $((500 + RANDOM % 420))
    sleep 0.03
  done
  now=$(last_trial)
  echo "after $((5 * round)) s of hover: trial $now"
  [ "$now" -gt "$previous" ] || fail "the run stood still during the hover (trial $now)"
  previous=$now
done
grep -q 'Exiting refinement thread' out.txt && fail "the run ended before Stop"

# "Run/Stop", "Stop Optimization".
click 230 125
click 230 176
for _ in $(seq 600); do
  [ -e Tarkel-LastOptimizationStop.xml ] && grep -q 'Exiting refinement thread' out.txt && break
  sleep 0.1
done
grep -q 'Exiting refinement thread' out.txt || fail "Stop did not end the run"
[ -e Tarkel-LastOptimizationStop.xml ] || fail "no stop file"
echo "stopped at trial $(last_trial)"

xdotool windowfocus --sync "$main" key alt+q
for _ in $(seq 300); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "Alt+Q did not end the program"
wait "$pid"
code=$?
[ "$code" -eq 0 ] || fail "exit code $code"
echo "PASS"
