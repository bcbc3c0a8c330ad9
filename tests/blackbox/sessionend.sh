#!/bin/bash
# The real editor, linked to tq40-sim over UDP in a network namespace of its own, ended by its
# session rather than its window: SIGTERM (a logout) and SIGHUP (its terminal gone) close it as
# its window's close does (the link-off at the unit, exit status 0), and the next editor links
# at once; then the display itself is killed under a linked editor, and the link-off still
# reaches the unit.
#
#   sessionend.sh EDITOR SIM OUTDIR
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
EDITOR_PID=
cleanup() {
  [ -n "$EDITOR_PID" ] && kill -KILL "$EDITOR_PID" 2>/dev/null || true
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

count() { # pattern
  grep -c -- "$1" "$OUT/sim.log" || true
}
# Starts the editor and links it; the unit's meters-on command is the sign.
linked() { # what
  local on
  on=$(count " 02 00 F5 7F ")
  (cd "$WORK" && exec "$EDITOR") >>"$OUT/editor.log" 2>&1 &
  EDITOR_PID=$!
  drive_wait_app 60 || fail "$1: the editor's window did not appear"
  drive_click_menu 连接 || fail "$1: no 连接 entry"
  for ((i = 0; i < 600; i++)); do
    [ "$(count " 02 00 F5 7F ")" -gt "$on" ] && return 0
    sleep 0.05
  done
  fail "$1: not linked on the first connect"
}
# Waits until the unit took one more link-off than before.
linkOff() { # before what
  for ((i = 0; i < 400; i++)); do
    [ "$(count " 02 00 F0 00 ")" -gt "$1" ] && return 0
    sleep 0.05
  done
  fail "$2: no link-off command at the unit"
}

mkdir -p "$WORK/translations"
printf '[config]\nIP=127.0.0.2\n' >"$WORK/translations/user.ini"
"$SIM" --address 127.0.0.2 --no-serial >"$OUT/sim.log" 2>&1 &
SIM_PID=$!
drive_wait_log "$OUT/sim.log" "^tq40-sim ready" 30 || fail "tq40-sim did not start"
xsession_start "$WORK/x" 1366x768 || fail "no desktop"

for sig in TERM HUP; do
  linked "SIG$sig"
  off=$(count " 02 00 F0 00 ")
  kill -"$sig" "$EDITOR_PID"
  status=0
  drive_wait_end "$EDITOR_PID" 30 || status=$?
  EDITOR_PID=
  [ "$status" -eq 0 ] || fail "SIG$sig: exit status $status (124: still running after 30 s)"
  linkOff "$off" "SIG$sig"
  echo "SIG$sig: link-off at the unit, exit status 0"
done

linked "display lost"
off=$(count " 02 00 F0 00 ")
xsession_stop # the display and everything on it
drive_wait_end "$EDITOR_PID" 30 || [ $? -ne 124 ] || fail "display lost: the editor did not end"
EDITOR_PID=
grep -q "The X11 connection broke" "$OUT/editor.log" || fail "display lost: not as Qt says it"
linkOff "$off" "display lost"
echo "display lost: link-off at the unit"
