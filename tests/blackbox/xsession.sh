# A private desktop for the editor: Xvfb, a small window manager, a session bus with the
# accessibility bus, all inside the calling network namespace. Sourced by scripts/run.sh and
# tests/blackbox/smoke.sh; every process it starts is stopped by xsession_stop.
#
#   xsession_start DIR WIDTHxHEIGHT   sets DISPLAY, DBUS_SESSION_BUS_ADDRESS, XDG_RUNTIME_DIR
#   xsession_add_display DIR WxH      a second display (XSESSION_OTHER_DISPLAY)
#   xsession_shot FILE                screenshot of the whole screen as PNG
#   xsession_stop

XSESSION_PIDS=()
. "$(dirname "${BASH_SOURCE[0]}")/../xdisplay.sh"

xsession_start() {
  local dir=$1 size=$2
  mkdir -p "$dir"
  export XDG_RUNTIME_DIR="$dir/run"
  mkdir -p -m 700 "$XDG_RUNTIME_DIR"
  # A screen of 96 dpi, the desktop's usual: at Xvfb's own 100 the editor would draw at 1.04
  # and look soft. (The caller's clean-up removes the directory: a failed start shows its log.)
  x_start_xvfb "$dir/xvfb.log" -dpi 96 -screen 0 "${size}x24" || return 1
  XSESSION_PIDS+=("$X_PID")
  export DISPLAY=":$X_DISPLAY_NUM"
  # The programs go to this display, whatever platform the caller chose for its own.
  export QT_QPA_PLATFORM=xcb

  local bus
  bus=$(dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=1 |
        tr '\n' ' ')
  export DBUS_SESSION_BUS_ADDRESS=${bus%% *}
  local busPid=${bus#* }
  XSESSION_PIDS+=(${busPid// /})

  openbox --sm-disable >"$dir/wm.log" 2>&1 &
  XSESSION_PIDS+=($!)
  for ((i = 0; i < 400; i++)); do
    wmctrl -m >/dev/null 2>&1 && break
    sleep 0.05
  done
  wmctrl -m >/dev/null 2>&1 || { echo "no window manager (see $dir/wm.log)" >&2; return 1; }

  # Qt joins the accessibility bus only when it is already there when the program starts.
  export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
    >/dev/null
}

# Another display beside the first, with a window manager of its own, on the same session and
# accessibility bus (after xsession_start): for a second program that must not stand in the
# first one's way. Sets XSESSION_OTHER_DISPLAY; xsession_stop stops it too.
xsession_add_display() { # dir WIDTHxHEIGHT
  local dir=$1 i
  mkdir -p "$dir"
  x_start_xvfb "$dir/xvfb-other.log" -dpi 96 -screen 0 "${2}x24" -noreset || return 1
  XSESSION_PIDS+=("$X_PID")
  XSESSION_OTHER_DISPLAY=":$X_DISPLAY_NUM"
  DISPLAY=$XSESSION_OTHER_DISPLAY openbox --sm-disable >"$dir/wm-other.log" 2>&1 &
  XSESSION_PIDS+=($!)
  for ((i = 0; i < 400; i++)); do
    DISPLAY=$XSESSION_OTHER_DISPLAY wmctrl -m >/dev/null 2>&1 && break
    sleep 0.05
  done
  DISPLAY=$XSESSION_OTHER_DISPLAY wmctrl -m >/dev/null 2>&1 ||
    { echo "no window manager on the other display" >&2; return 1; }
  # Qt finds the accessibility bus through the root window of its own display: the first
  # display's bus, so that one registry lists the programs of both. (-noreset: the property
  # stays when the last program leaves the display.)
  local bus
  bus=$(xprop -root AT_SPI_BUS | sed -n 's/^AT_SPI_BUS(STRING) = "\(.*\)"$/\1/p')
  [ -n "$bus" ] || { echo "no accessibility bus on the first display" >&2; return 1; }
  xprop -display "$XSESSION_OTHER_DISPLAY" -root -f AT_SPI_BUS 8s -set AT_SPI_BUS "$bus"
}

xsession_shot() {
  import -window root "$1"
}

xsession_stop() {
  local p
  for ((p = ${#XSESSION_PIDS[@]} - 1; p >= 0; p--)); do
    kill "${XSESSION_PIDS[p]}" 2>/dev/null || true
  done
  # The accessibility bus and registry were started by the session bus: they end with it.
  XSESSION_PIDS=()
}
