# shellcheck shell=bash
# What the scripts that shoot two builds of the editor side by side share (sourced, not run):
# the screen sizes, scales and fonts of a case, a private X display, the simulated unit taking
# console commands, the editor started in a folder of its own and the pixel compare. The
# caller runs inside a private network namespace (shots_enter_namespace) and sets OUT.

SHOTS_ADDRESS=127.0.0.2
SHOTS_PIDS=()

# Takes OLD_BUILD NEW_BUILD OUT [CASE...] into OLD, NEW, OUT (made if need be) and CASES;
# short of three, prints the calling script's usage (its leading comment down to the line
# given) and exits.
# shellcheck disable=SC2034
shots_arguments() { # script usage_end_line args...
  local script=$1 usage_end=$2
  shift 2
  if [ $# -lt 3 ]; then
    sed -n "2,${usage_end}s/^# \{0,1\}//p" "$script" >&2
    exit 2
  fi
  OLD=$(cd "$1" && pwd)
  NEW=$(cd "$2" && pwd)
  mkdir -p "$3"
  OUT=$(cd "$3" && pwd)
  shift 3
  CASES=("$@")
}

# Runs the calling script again inside a private network namespace (where only loopback
# exists), then brings loopback up. Call it first, with the script's own arguments.
shots_enter_namespace() { # script args...
  if [ -z "${TQ_SHOTS_INNER:-}" ]; then
    export TQ_SHOTS_INNER=1
    exec unshare -n -- "$@"
  fi
  ip link set lo up
}

shots_cleanup() {
  local p
  for p in "${SHOTS_PIDS[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
}

# A case's screen: size, Qt scale factor and desktop font (pt; - for none), from the case
# name's last part (page-150, editors-font12).
shots_setup_of() { # case
  case ${1##*-} in
    100) echo "1920x1080 1 -" ;;
    150) echo "2880x1620 1.5 -" ;;
    200) echo "3840x2160 2 -" ;;
    font12) echo "1920x1080 1 12" ;;
    1366) echo "1366x768 1 -" ;;
    *) echo "unknown case $1" >&2; exit 2 ;;
  esac
}

# Makes a run folder under OUT with the settings file naming the loopback unit and a home of
# its own (KDE's font setting in it for a desktop font), and starts a private X display of the
# size at 96 dpi. Sets SHOTS_DIR, SHOTS_ENV (the editor's environment) and DISPLAY.
shots_start_display() { # size scale font
  local size=$1 scale=$2 font=$3
  SHOTS_DIR=$(mktemp -d "$OUT/run.XXXX")
  mkdir -p "$SHOTS_DIR/translations" "$SHOTS_DIR/home/.config"
  printf '[config]\nIP=%s\n' "$SHOTS_ADDRESS" >"$SHOTS_DIR/translations/user.ini"
  SHOTS_ENV=(HOME="$SHOTS_DIR/home" QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR="$scale")
  if [ "$font" != - ]; then
    printf '[General]\nfont=Noto Sans,%s,-1,5,50,0,0,0,0,0\n' "$font" \
      >"$SHOTS_DIR/home/.config/kdeglobals"
    SHOTS_ENV+=(XDG_CURRENT_DESKTOP=KDE KDE_SESSION_VERSION=5)
  fi
  . "$(dirname "${BASH_SOURCE[0]}")/../tests/xdisplay.sh"
  x_start_xvfb "$SHOTS_DIR/xvfb.log" -dpi 96 -screen 0 "${size}x24" || return 1
  SHOTS_XVFB=$X_PID
  SHOTS_PIDS+=("$SHOTS_XVFB")
  DISPLAY=":$X_DISPLAY_NUM"
  export DISPLAY
}

# Starts the simulated unit at the loopback address, its console on file descriptor 7 and its
# output in SHOTS_DIR/sim.out, and waits until it is ready. Sets SHOTS_SIM.
shots_start_sim() { # sim_binary extra_args...
  local sim=$1
  shift
  mkfifo "$SHOTS_DIR/sim.in"
  "$sim" --address "$SHOTS_ADDRESS" --no-serial -q "$@" <"$SHOTS_DIR/sim.in" \
    >"$SHOTS_DIR/sim.out" 2>&1 &
  SHOTS_SIM=$!
  SHOTS_PIDS+=("$SHOTS_SIM")
  exec 7>"$SHOTS_DIR/sim.in"
  local i
  for ((i = 0; i < 200; i++)); do grep -q "^tq40-sim ready" "$SHOTS_DIR/sim.out" && break; sleep 0.05; done
}

# Starts the build's editor in the run folder with SHOTS_ENV and any further VAR=value, and
# waits until its window is shown. Sets SHOTS_EDITOR.
shots_start_editor() { # build extra_env...
  local build=$1
  shift
  (cd "$SHOTS_DIR" && exec env "${SHOTS_ENV[@]}" "$@" "$build/tq40-editor") \
    >"$SHOTS_DIR/editor.log" 2>&1 &
  SHOTS_EDITOR=$!
  SHOTS_PIDS+=("$SHOTS_EDITOR")
  xdotool search --sync --onlyvisible --name TQ40 >/dev/null
}

# The count of blocks the unit has sent since its meters went on (empty before).
shots_meter_blocks() {
  grep "meter blocks" "$SHOTS_DIR/sim.out" | tail -1 | sed -n 's/.*meter blocks \([0-9]*\).*/\1/p'
}

# With the meters on, stops them when the unit has sent a given count of blocks (mod its
# pattern's 22): both builds show the same levels, reached through many changes.
shots_stop_meters() { # rate_to_resume
  local count tries after
  for ((tries = 0; tries < 600; tries++)); do
    echo info >&7
    sleep 0.03
    count=$(grep "meters on" "$SHOTS_DIR/sim.out" | tail -1 |
      sed -n 's/.*meter blocks \([0-9]*\).*/\1/p' || true)
    if [ -n "$count" ] && ((count >= 30 && count % 22 == 7)); then
      echo "meters 0" >&7
      sleep 0.1
      echo info >&7
      sleep 0.1
      after=$(shots_meter_blocks)
      [ "$after" = "$count" ] && return 0
      echo "meters $1" >&7
    fi
  done
  return 1
}

# Ends the run's editor, unit and display and removes the run folder.
shots_end_run() {
  exec 7>&-
  kill "$SHOTS_EDITOR" "$SHOTS_SIM" "$SHOTS_XVFB" 2>/dev/null || true
  wait "$SHOTS_EDITOR" "$SHOTS_SIM" "$SHOTS_XVFB" 2>/dev/null || true
  rm -rf "$SHOTS_DIR"
}

# The count of pixels two pictures differ in; with a third name, the difference image too.
# compare prints the count on its error channel; its picture output is not wanted here.
# shellcheck disable=SC2069
shots_ae() { compare -metric AE "$1" "$2" "${3:-null:}" 2>&1 >/dev/null || true; }
