#!/bin/bash
# Runs the editor against the simulated unit, with no network but loopback.
#
#   scripts/run.sh [--address 127.0.0.N] [--headless]
#
# Installs what is missing, builds, writes build/demo/translations/user.ini naming the
# simulated unit, and starts tq40-sim and the editor (in build/demo/) inside a private network
# namespace. Then choose "连接" in the editor. Closing the editor stops the unit.
# With --headless (the default without a display) the editor runs on a private Xvfb, is
# connected from outside, and build/demo/screen.png shows it.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
DEMO=$ROOT/build/demo

usage() { sed -n '2,11s/^# \{0,1\}//p' "$0"; }

ADDRESS=${TQ_RUN_ADDRESS:-127.0.0.2}
HEADLESS=${TQ_RUN_HEADLESS:-}
while (($#)); do
  case $1 in
    --headless) HEADLESS=1 ;;
    --address) ADDRESS=${2:?--address needs an address}; shift ;;
    --address=*) ADDRESS=${1#*=} ;;
    -h | --help) usage; exit 0 ;;
    *) usage >&2; exit 2 ;;
  esac
  shift
done

is_loopback() {
  [[ $1 =~ ^127\.([0-9]{1,3})\.([0-9]{1,3})\.([0-9]{1,3})$ ]] || return 1
  local o
  for o in "${BASH_REMATCH[@]:1}"; do ((10#$o <= 255)) || return 1; done
}
if ! is_loopback "$ADDRESS"; then
  echo "run.sh: $ADDRESS is not a loopback address (127.0.0.0/8); the demo reaches nothing else" >&2
  exit 2
fi

if [ -z "${TQ_RUN_INNER:-}" ]; then
  if [ -z "$HEADLESS" ]; then
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
      HEADLESS=1
    elif [ -n "${DISPLAY:-}" ] && ! [[ $DISPLAY =~ ^(unix)?:[0-9]+(\.[0-9]+)?$ ]]; then
      # A private network namespace reaches the display only through its socket file.
      echo "run.sh: DISPLAY=$DISPLAY is a TCP display (ssh -X?), which the private network" \
        "namespace cannot reach; use a local display or --headless" >&2
      exit 2
    fi
  fi
  bash scripts/deps.sh
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build -j"$(nproc)" --target tq40-editor tq40-sim
  mkdir -p "$DEMO/translations"
  printf '[config]\nIP=%s\n' "$ADDRESS" >"$DEMO/translations/user.ini"
  export TQ_RUN_INNER=1 TQ_RUN_ADDRESS=$ADDRESS TQ_RUN_HEADLESS=$HEADLESS
  if [ "$(id -u)" -eq 0 ]; then
    exec unshare -n -- "$0"
  fi
  exec unshare -rn -- "$0"
fi

# ---- inside the private network namespace
ip link set lo up
# As root (through sudo) the editor runs as the caller again, whose display cookie fits.
AS_CALLER=()
if [ "$(id -u)" -eq 0 ] && [ -n "${SUDO_UID:-}" ] && [ "${SUDO_UID}" != 0 ]; then
  AS_CALLER=(setpriv --reuid="$SUDO_UID" --regid="$SUDO_GID" --init-groups --)
fi

SIM_PID=
EDITOR_PID=
cleanup() {
  [ -n "$EDITOR_PID" ] && kill "$EDITOR_PID" 2>/dev/null || true
  if [ -n "$SIM_PID" ]; then
    kill -TERM "$SIM_PID" 2>/dev/null || true
    wait "$SIM_PID" 2>/dev/null || true
  fi
  declare -F xsession_stop >/dev/null && xsession_stop
}
trap cleanup EXIT

"$ROOT/build/sim/tq40-sim" --address "$ADDRESS" >"$DEMO/sim.log" 2>&1 &
SIM_PID=$!
for ((i = 0; i < 200; i++)); do
  grep -q "^tq40-sim ready" "$DEMO/sim.log" && break
  kill -0 "$SIM_PID" 2>/dev/null || { cat "$DEMO/sim.log" >&2; exit 1; }
  sleep 0.05
done
grep "^tq40-sim ready" "$DEMO/sim.log" || { echo "tq40-sim is not ready" >&2; exit 1; }

if [ -n "$HEADLESS" ]; then
  . "$ROOT/tests/blackbox/xsession.sh"
  . "$ROOT/tests/blackbox/drive.sh"
  xsession_start "$DEMO/x" 1920x1080
fi

(cd "$DEMO" && exec "${AS_CALLER[@]}" "$ROOT/build/tq40-editor") &
EDITOR_PID=$!
if [ -z "$HEADLESS" ]; then
  echo "The editor runs in $DEMO; choose 连接 to link it to the simulated unit at $ADDRESS."
  wait "$EDITOR_PID" || true
  EDITOR_PID=
  exit 0
fi

drive_wait_app 15
drive_click_menu 连接
drive_wait_log "$DEMO/sim.log" " 02 00 F5 7F " 10
sleep 1 # a few meter blocks
xsession_shot "$DEMO/screen.png"
echo "screenshot: $DEMO/screen.png"
status=0
drive_close "$EDITOR_PID" 5 || status=$?
EDITOR_PID=
exit "$status"
