#!/usr/bin/env bash
# The real program started with no arguments on a virtual screen, as a user starts it: the
# About box opens and Return dismisses it, the main window's title starts with "TARKEL: ",
# and Alt+Q ends the program with exit code 0.
set -u
tarkel=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

fail() {
  echo "FAIL: $*"
  cat "$work/out.txt"
  kill "$pid" 2>/dev/null
  exit 1
}

"$tarkel" >"$work/out.txt" 2>&1 &
pid=$!

about=$(timeout 60 xdotool search --sync --name '^About Tarkel$' | head -1)
[ -n "$about" ] || fail "no About box"
xdotool windowfocus --sync "$about" key Return
for _ in $(seq 100); do
  xdotool search --name '^About Tarkel$' >/dev/null 2>&1 || break
  sleep 0.1
done
xdotool search --name '^About Tarkel$' >/dev/null 2>&1 && fail "Return did not close the About box"

main=$(xdotool search --name '^TARKEL: ' | head -1)
[ -n "$main" ] || fail "no main window"
title=$(xdotool getwindowname "$main")
echo "main window: $title"
[[ "$title" == "TARKEL: "*" v1.5" ]] || fail "title \"$title\""

xdotool windowfocus --sync "$main" key alt+q
for _ in $(seq 300); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "Alt+Q did not end the program"
wait "$pid"
code=$?
[ "$code" -eq 0 ] || fail "exit code $code"
[ ! -e Tarkel-out.xml ] || fail "closing saved something"
echo "PASS"
