#!/bin/bash
# Two copies of the real editor against one tq40-sim, all in a network namespace of their own:
# the first links; a second, started from the same folder and then from another, is told with
# its box that UDP port 8080 is in use when it connects, and the first goes on untouched all
# the while (its meters move, its edits reach the unit and are answered). Last the first is
# closed through its window: exit status 0 and the link-off. The second copy shows on a display
# of its own, so that no window stands in front of the first one's meters and faders.
#
#   twocopies.sh EDITOR SIM OUTDIR
set -euo pipefail
EDITOR=$(realpath "$1")
SIM=$(realpath "$2")
OUT=$(mkdir -p "$3" && realpath "$3")
HERE=$(cd "$(dirname "$0")" && pwd)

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
FIRST=
SECOND=
cleanup() {
  [ -n "$SECOND" ] && kill "$SECOND" 2>/dev/null || true
  [ -n "$FIRST" ] && kill "$FIRST" 2>/dev/null || true
  [ -n "$SIM_PID" ] && { kill -TERM "$SIM_PID" 2>/dev/null || true; wait "$SIM_PID" || true; }
  xsession_stop
  rm -rf "$WORK"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  xsession_shot "$OUT/failed.png" 2>/dev/null || true
  echo "--- unit log (tail)" >&2
  grep -v " -> meters\| F2 F5 " "$OUT/sim.log" | tail -20 >&2 || true
  for log in "$OUT"/editor-*.log; do
    echo "--- $log (tail)" >&2
    tail -10 "$log" >&2 || true
  done
  exit 1
}

settings() { # folder
  mkdir -p "$1/translations"
  printf '[config]\nIP=127.0.0.2\n' >"$1/translations/user.ini"
}
# The CH1 fader commands the unit took, repeats left out.
faderFrames() {
  grep " 04 00 01 01 00 " "$OUT/sim.log" | grep -vc "repeated" || true
}
# The first copy's fader dragged down and up again: its commands reach the unit, and, as one
# frame is in flight at a time, those of the second drag only once the unit's answer to the
# first reached that copy.
firstEdits() {
  local before i x y w h
  DRIVE_APP=tq40-editor@$FIRST
  read -r x y w h _ < <(/usr/bin/python3 "$HERE/atspi.py" sliders "$DRIVE_APP" |
    awk '$4 > $3' | head -1) || fail "no fader found"
  before=$(faderFrames)
  drive_drag_slider "$x" "$y" "$w" "$h" 40
  drive_drag_slider "$x" $((y + 40)) "$w" "$h" -40 # from where the knob went
  for ((i = 0; i < 600; i++)); do
    [ "$(faderFrames)" -ge $((before + 2)) ] && return 0
    sleep 0.05
  done
  return 1
}
# The first copy goes on untouched: its meters move, its edits are answered.
firstGoesOn() { # when
  drive_window_moves "$(drive_window "$FIRST")" 100 5 || fail "$1: the first copy's meters stand still"
  firstEdits || fail "$1: the first copy's edits were not answered"
}
# A second copy from the folder: the first goes on beside it; the second's connect ends in the
# port-in-use box, and the first goes on after that too; the second is closed again.
second() { # folder name
  (cd "$1" && DISPLAY=$XSESSION_OTHER_DISPLAY exec "$EDITOR") >"$OUT/editor-$2.log" 2>&1 &
  SECOND=$!
  DRIVE_APP=tq40-editor@$SECOND
  drive_wait_app 60 || fail "$2: the second copy's window did not appear"
  firstGoesOn "$2, second copy started"
  DRIVE_APP=tq40-editor@$SECOND
  DISPLAY=$XSESSION_OTHER_DISPLAY drive_click_menu 连接 || fail "$2: no 连接 entry"
  drive_wait_shown label "UDP端口8080已被占用，无法网络联机!" 30 ||
    fail "$2: the second copy did not say that the port is in use"
  DISPLAY=$XSESSION_OTHER_DISPLAY xsession_shot "$OUT/second-$2.png" || true
  drive_press "push button" OK || fail "$2: no OK on the box"
  firstGoesOn "$2, after the second copy's connect"
  DISPLAY=$XSESSION_OTHER_DISPLAY drive_close "$SECOND" 30 || fail "$2: the second copy did not close"
  SECOND=
  echo "$2: the second copy was refused the port, the first went on"
}

"$SIM" --address 127.0.0.2 --no-serial >"$OUT/sim.log" 2>&1 &
SIM_PID=$!
drive_wait_log "$OUT/sim.log" "^tq40-sim ready" 30 || fail "tq40-sim did not start"
xsession_start "$WORK/x" 1920x1080 || fail "no desktop"
xsession_add_display "$WORK/x" 1920x1080 || fail "no second display"

settings "$WORK/one"
settings "$WORK/other"
(cd "$WORK/one" && exec "$EDITOR") >"$OUT/editor-first.log" 2>&1 &
FIRST=$!
DRIVE_APP=tq40-editor@$FIRST
drive_wait_app 60 || fail "the first copy's window did not appear"
drive_click_menu 连接 || fail "no 连接 entry"
drive_wait_log "$OUT/sim.log" " 02 00 F5 7F " 30 || fail "not linked: no meters-on command"
drive_window_moves "$(drive_window "$FIRST")" 100 5 || fail "the first copy's meters stand still"
echo "first copy linked"

second "$WORK/one" same-folder
second "$WORK/other" other-folder

status=0
drive_close "$FIRST" 30 || status=$?
FIRST=
[ "$status" -eq 0 ] || fail "first copy's exit status $status (124: still running after 30 s)"
drive_wait_log "$OUT/sim.log" " 02 00 F0 00 " 10 || fail "no link-off command at the unit"
echo "first copy closed: link-off at the unit, exit status 0"
