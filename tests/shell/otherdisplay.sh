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
x_claim_display || exit 99
dir=$(mktemp -d) || exit 99
Xvfb ":$X_DISPLAY_NUM" -displayfd 9 -dpi "$dpi" -screen 0 "${size}x24" -nolisten tcp 9>"$dir/display" \
  >"$dir/xvfb.log" 2>&1 &
xvfb=$!
for ((i = 0; i < 400; i++)); do
  [ -s "$dir/display" ] && break
  sleep 0.05
done
if [ ! -s "$dir/display" ]; then
  echo "Xvfb did not start:" >&2
  cat "$dir/xvfb.log" >&2
  kill "$xvfb" 2>/dev/null
  rm -rf "$dir"
  exit 99
fi
"$program" -display ":$(tr -d '\n' <"$dir/display")" "$@"
status=$?
kill "$xvfb" 2>/dev/null
wait "$xvfb" 2>/dev/null
rm -rf "$dir"
exit $status
