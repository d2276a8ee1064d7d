#!/usr/bin/env bash
# Kills the program with SIGKILL at random moments while it saves a large environment and checks
# that the output file is complete every time: the previous file or the new one, never a mix.
# Usage: tools/kill_during_save.sh path/to/tarkel [number of kills, default 50]
set -euo pipefail
tarkel=$(realpath "$1")
kills=${2:-50}
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# The single-crystal fixture with 100000 more reflections: a save of about 3 MB.
/usr/bin/python3 - "$here/tests/data/xml/diffraction_environment.xml" big.xml <<'PY'
import random, sys
text = open(sys.argv[1]).read()
random.seed(1)
rows = "".join("      %d %d %d %.4f %.3f 1 \n" % (random.randint(-40, 40), random.randint(-40, 40),
               random.randint(1, 40), random.uniform(1, 1000), random.uniform(0.5, 5))
               for _ in range(100000))
mark = "    </HKLIobsSigmaWeightList>"
open(sys.argv[2], "w").write(text.replace(mark, rows + mark, 1))
PY

now_ms() { echo $(($(date +%s%N) / 1000000)); }
start() {
  "$tarkel" --nogui -n 0 -i big.xml -o out.xml >/dev/null 2>&1 &
  pid=$!
  # The save begins when its temporary file appears.
  while kill -0 "$pid" 2>/dev/null && ! compgen -G 'out.xml.tmp-*' >/dev/null; do sleep 0.002; done
}
body() { tail -n +2 "$1"; } # all but the line with the date

# A first save, timed: the kills fall at random moments within its length.
start
begin=$(now_ms)
wait "$pid"
save_ms=$(($(now_ms) - begin + 1))
body out.xml >expected
[ "$(tail -c 9 out.xml)" = "</Varnex>" ] || { echo "the first save is incomplete"; exit 1; }

during=0
for ((i = 1; i <= kills; i++)); do
  start
  delay=$((RANDOM % save_ms))
  sleep "$((delay / 1000)).$(printf %03d $((delay % 1000)))"
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  if compgen -G 'out.xml.tmp-*' >/dev/null; then during=$((during + 1)); fi
  rm -f out.xml.tmp-*
  if ! body out.xml | cmp -s - expected; then
    echo "kill $i left an incomplete or mixed out.xml ($(wc -c <out.xml) bytes)"
    exit 1
  fi
done
echo "$kills kills, $during of them during a save of $save_ms ms: out.xml complete every time"
[ "$during" -gt 0 ] || { echo "no kill landed during a save"; exit 1; }
