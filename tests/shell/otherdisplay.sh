#!/bin/bash
# Runs a program on a second private X display of its own, named to it with Qt's -display
# argument while DISPLAY still names the display it was started on: Xvfb with one screen of
# SIZE (WIDTHxHEIGHT) at DPI, stopped after the program.
#
#   otherdisplay.sh SIZE DPI program args...   (runs: program -display :N args...)
size=$1
dpi=$2
program=$3
shift 3
. "$(dirname "$0")/../xdisplay.sh"
dir=$(mktemp -d) || exit 99
x_start_xvfb "$dir/xvfb.log" -dpi "$dpi" -screen 0 "${size}x24" || { rm -rf "$dir"; exit 99; }
"$program" -display ":$X_DISPLAY_NUM" "$@"
status=$?
kill "$X_PID" 2>/dev/null
wait "$X_PID" 2>/dev/null
rm -rf "$dir"
exit $status
