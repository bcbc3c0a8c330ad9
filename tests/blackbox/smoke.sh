#!/bin/bash
# Black-box smoke test: the real editor on a private desktop against tq40-sim, both in a
# network namespace of their own, driven from outside as a user would.
#
#   smoke.sh EDITOR SIM OUTDIR
#
# Connects with "连接" and waits for the meters to be switched on (F5 7F at the unit), drags
# the CH1 fader and waits for its volume command (01 01 00 ..), takes a screenshot
# (OUTDIR/screen.png), closes the window through the window manager and expects the editor
# to end with exit status 0 and the link-off command (F0 00) at the unit. Every wait is for an
# event, bounded generously for a loaded machine.
set -euo pipefail
EDITOR=$(realpath "$1")
SIM=$(realpath "$2")
OUT=$(mkdir -p "$3" && realpath "$3")
HERE=$(cd "$(dirname "$0")" && pwd)

# The network namespace of its own is made here; the marker is an argument, not an inherited
# variable, so that nothing the caller exported can skip it.
if [ "${4:-}" != "--in-namespace" ]; then
  if [ "$(id -u)" -eq 0 ]; then
    exec unshare -n -- "$0" "$1" "$2" "$3" --in-namespace
  fi
  exec unshare -rn -- "$0" "$1" "$2" "$3" --in-namespace
fi

ip link set lo up
. "$HERE/xsession.sh"
. "$HERE/drive.sh"

WORK=$(mktemp -d)
SIM_PID=
EDITOR_PID=
cleanup() {
  [ -n "$EDITOR_PID" ] && kill "$EDITOR_PID" 2>/dev/null || true
  [ -n "$SIM_PID" ] && { kill -TERM "$SIM_PID" 2>/dev/null || true; wait "$SIM_PID" || true; }
  xsession_stop
  rm -rf "$WORK"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  echo "--- unit log (tail)" >&2
  grep -v " -> meters\| F2 F5 " "$OUT/sim.log" | tail -20 >&2 || true
  echo "--- editor log (tail)" >&2
  tail -20 "$OUT/editor.log" >&2 || true
  exit 1
}

mkdir -p "$WORK/translations"
printf '[config]\nIP=127.0.0.2\n' >"$WORK/translations/user.ini"

"$SIM" --address 127.0.0.2 >"$OUT/sim.log" 2>&1 &
SIM_PID=$!
drive_wait_log "$OUT/sim.log" "^tq40-sim ready" 30 || fail "tq40-sim did not start"
xsession_start "$WORK/x" 1920x1080 || fail "no desktop"

(cd "$WORK" && exec "$EDITOR") >"$OUT/editor.log" 2>&1 &
EDITOR_PID=$!
drive_wait_app 60 || fail "the editor's window did not appear on the accessibility bus"
# Nothing draws with OpenGL: the window up, no GL integration or driver is in the program.
if grep -E 'glx-integration|_dri\.so|libLLVM' "/proc/$EDITOR_PID/maps" >"$OUT/gl-maps.txt"; then
  fail "the window set up OpenGL: $(awk '{print $6}' "$OUT/gl-maps.txt" | sort -u | tr '\n' ' ')"
fi

drive_click_menu 连接 || fail "no 连接 entry"
drive_wait_log "$OUT/sim.log" " 02 00 F5 7F " 30 || fail "not linked: no meters-on command"
echo "linked"

# The page shows every strip whole, faders included: nothing to scroll.
# CH1's fader: the leftmost vertical slider.
read -r x y w h _ < <(/usr/bin/python3 "$HERE/atspi.py" sliders tq40-editor |
  awk '$4 > $3' | head -1) || fail "no fader found"
drive_drag_slider "$x" "$y" "$w" "$h" 60
drive_wait_log "$OUT/sim.log" " 04 00 01 01 00 " 30 || fail "CH1 fader drag did not reach the unit"
echo "fader reached the unit"

xsession_shot "$OUT/screen.png" || fail "no screenshot"
status=0
drive_close "$EDITOR_PID" 30 || status=$?
EDITOR_PID=
[ "$status" -eq 0 ] || fail "editor exit status $status (124: still running after 30 s)"
drive_wait_log "$OUT/sim.log" " 02 00 F0 00 " 10 || fail "no link-off command at the unit"
echo "closed: link-off at the unit, exit status 0"
