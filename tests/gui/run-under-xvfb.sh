#!/usr/bin/env bash
# Runs a GUI test program on a virtual screen of its own. The search for a free display starts
# at a random number, so that test runs started at the same moment do not pick the same one.
export GDK_BACKEND=x11 NO_AT_BRIDGE=1
exec xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 1280x1024x24" "$@"
