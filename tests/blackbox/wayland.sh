#!/bin/bash
# The real window on a desktop that offers only a Wayland display: a headless compositor
# (weston), no X server, no platform named, in a network namespace of its own. The editor must
# start there and stay up; the scale audit (the real main window, started as the program starts
# it) then checks its page and every editor on that display.
#
#   wayland.sh EDITOR AUDIT OUTDIR
#
# Skipped (status 77) where no compositor is installed.
set -euo pipefail
EDITOR=$(realpath "$1")
AUDIT=$(realpath "$2")
OUT=$(mkdir -p "$3" && realpath "$3")

if ! command -v weston >/dev/null; then
  echo "weston is not installed: skipped"
  exit 77
fi
if [ "${4:-}" != "--in-namespace" ]; then
  if [ "$(id -u)" -eq 0 ]; then
    exec unshare -n -- "$0" "$1" "$2" "$3" --in-namespace
  fi
  exec unshare -rn -- "$0" "$1" "$2" "$3" --in-namespace
fi
ip link set lo up

WORK=$(mktemp -d)
WESTON_PID=
cleanup() {
  [ -n "$WESTON_PID" ] && { kill "$WESTON_PID" 2>/dev/null || true; wait "$WESTON_PID" || true; }
  rm -rf "$WORK"
}
trap cleanup EXIT

export XDG_RUNTIME_DIR=$WORK/run
mkdir -m 700 "$XDG_RUNTIME_DIR"
weston --backend=headless-backend.so --socket=tq-wayland --width=1920 --height=1080 \
  --idle-time=0 >"$OUT/weston.log" 2>&1 &
WESTON_PID=$!
for ((i = 0; i < 400; i++)); do
  [ -S "$XDG_RUNTIME_DIR/tq-wayland" ] && break
  kill -0 "$WESTON_PID" 2>/dev/null || { cat "$OUT/weston.log" >&2; exit 1; }
  sleep 0.05
done
[ -S "$XDG_RUNTIME_DIR/tq-wayland" ] || { echo "weston did not start" >&2; exit 1; }

# Only the Wayland display, as such a desktop offers it.
unset DISPLAY QT_QPA_PLATFORM XDG_SESSION_TYPE
export WAYLAND_DISPLAY=tq-wayland
cd "$WORK"
mkdir translations
printf '[config]\nIP=127.0.0.2\n' >translations/user.ini

status=0
timeout -s TERM 5 "$EDITOR" >"$OUT/editor.log" 2>&1 || status=$?
if [ "$status" -ne 124 ]; then
  echo "the editor ended with status $status instead of running on:" >&2
  cat "$OUT/editor.log" >&2
  exit 1
fi

audit=0
"$AUDIT" --shots "$OUT" --tag wayland >"$OUT/audit.txt" 2>"$OUT/audit.err" || audit=$?
grep -E "^(screen|page|editors|faults|FAULT)" "$OUT/audit.txt" || true
grep -q "platform wayland" "$OUT/audit.txt" || { echo "the audit ran on no Wayland display" >&2; exit 1; }
[ "$audit" -eq 0 ] || { cat "$OUT/audit.err" >&2; exit 1; }
