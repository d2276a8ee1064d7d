#!/usr/bin/env bash
# The real program with a crystal and a Fourier map on the command line: no About box, the
# crystal's 3-D view opens titled with its name and shows, on black, the cell as two nested
# squares, the atom at the origin as 8 spheres at the corners and the map's contour as a red
# wire blob in the middle. Checked on a screenshot of the view by colour classes.
set -u
tarkel=$1
data=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

fail() {
  echo "FAIL: $*"
  cat "$work/out.txt"
  kill "$pid" 2>/dev/null
  exit 1
}

# The first window whose name matches, searched for again until the deadline (seconds): one
# search walks the window tree and ends on a BadWindow when a short-lived window vanishes under
# it, as happens on a loaded machine while the program starts.
find_window() {
  local deadline=$((SECONDS + $2)) found
  while :; do
    found=$(xdotool search --name "$1" 2>/dev/null | head -1)
    [ -n "$found" ] && { echo "$found"; return 0; }
    [ "$SECONDS" -ge "$deadline" ] && return 1
    sleep 0.1
  done
}

"$tarkel" -i "$data/canvas/cubic-p1.xml" --loadfouriergrd "$data/view3d/blob.grd" \
  >"$work/out.txt" 2>&1 &
pid=$!

view=$(find_window '^Cube$' 60) || fail "no window titled Cube"
find_window '^About Tarkel$' 1 >/dev/null && fail "the About box opened"
grep -q '^name=blob.grd$' out.txt || fail "the map was not read"
sleep 2 # the first paint
import -window "$view" view.png || fail "no screenshot"
mkdir -p "${SCREENSHOT_DIR:-.}" && cp view.png "${SCREENSHOT_DIR:-.}/fourier-map-start.png"

/usr/bin/python3 - view.png <<'PY' || fail "the view does not show what it should"
import subprocess, sys
import numpy as np
w, h = (int(v) for v in subprocess.check_output(
    ["identify", "-format", "%w %h", sys.argv[1]]).split())
raw = subprocess.check_output(["convert", sys.argv[1], "-depth", "8", "rgb:-"])
img = np.frombuffer(raw, np.uint8).reshape(h, w, 3).astype(int)
# The canvas is the black part above the status bar.
ch = next(y for y in range(h - 1, 0, -1) if img[y, 2].max() < 20) + 1
img = img[:ch]
r, g, b = img[..., 0], img[..., 1], img[..., 2]
black = (img.max(axis=2) < 20).mean()
red = (r > 120) & (g < 60) & (b < 60)
blue = (b > 120) & (b > r + 50)
grey = (abs(r - g) < 12) & (abs(g - b) < 12) & (r > 90)
ys, xs = np.nonzero(red)
print(f"canvas {w}x{ch}: black {black:.2f}, red {red.sum()}, blue {blue.sum()}, grey {grey.sum()}")
ok = black > 0.7 and red.sum() > 300 and grey.sum() > 500
cx, cy = w / 2, ch / 2
if red.sum():
    print(f"red box x {xs.min()}-{xs.max()} y {ys.min()}-{ys.max()}")
    ok &= abs((xs.min() + xs.max()) / 2 - cx) < 10 and abs((ys.min() + ys.max()) / 2 - cy) < 10
    ok &= 50 < xs.max() - xs.min() < 120
# The cell's corners: the front face at 0.69, the back face at 0.58 of the half height.
for f in (0.69, 0.58):
    for sx in (-1, 1):
        for sy in (-1, 1):
            x, y = int(cx + sx * f * ch / 2), int(cy + sy * f * ch / 2)
            near = blue[max(0, y - 12):y + 12, max(0, x - 12):x + 12].sum()
            print(f"sphere at ({x},{y}): {near} atom pixels")
            ok &= near > 30
sys.exit(0 if ok else 1)
PY

kill "$pid"
wait "$pid" 2>/dev/null
echo "PASS"
