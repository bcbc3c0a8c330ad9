#!/bin/bash
# Runs a program on a private X server with two monitors, as a laptop docked to an external
# monitor: Xorg's dummy driver with two RandR outputs (two-screens.conf beside this file),
# DUMMY0 a 1366 x 768 panel (the primary, left) and DUMMY1 an external 1920 x 1080 right of
# it. The X screen is set to DPI (its size in whole millimetres, as Xorg gives it; - keeps the
# server's). With --wm, under a window manager (openbox), stopped after the program; with
# --wm-gone, one that ran and was stopped before the program starts (what it left on the
# screen stays, as after a desktop session ended). Run it in a network namespace of its own:
# the server listens on no port, only on its socket.
#
#   twoscreens.sh [--wm | --wm-gone] DPI program args...
#
# Exits with 77 (skipped) where Xorg or its dummy driver is not installed or does not start.
wm=0
case $1 in
--wm) wm=1 && shift ;;
--wm-gone) wm=gone && shift ;;
esac
dpi=$1
shift
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../xdisplay.sh"
if ! command -v Xorg >/dev/null || ! command -v xrandr >/dev/null; then
  echo "Xorg or xrandr is not installed: skipped"
  exit 77
fi
dir=$(mktemp -d) || exit 99
pids=()
stop() {
  local p
  for ((p = ${#pids[@]} - 1; p >= 0; p--)); do
    kill "${pids[p]}" 2>/dev/null
    wait "${pids[p]}" 2>/dev/null
  done
  rm -rf "$dir"
}
trap stop EXIT
# A display number of its own: the server writes the one it took to the descriptor. A server
# that ends before it has one (others starting at the same moment) is started again.
for ((attempt = 0; attempt < 5; attempt++)); do
  x_claim_display || exit 99
  Xorg ":$X_DISPLAY_NUM" -displayfd 9 -config "$here/two-screens.conf" -logfile "$dir/xorg.log" -nolisten tcp \
    -noreset -novtswitch -sharevts 9>"$dir/display" >"$dir/xorg.out" 2>&1 &
  xorg=$!
  for ((i = 0; i < 400; i++)); do
    [ -s "$dir/display" ] && break
    kill -0 "$xorg" 2>/dev/null || break
    sleep 0.05
  done
  [ -s "$dir/display" ] && break
  kill "$xorg" 2>/dev/null
  wait "$xorg" 2>/dev/null
  sleep 0.2
done
pids+=("$xorg")
if [ ! -s "$dir/display" ]; then
  echo "Xorg with the dummy driver did not start: skipped"
  tail -5 "$dir/xorg.out" >&2
  exit 77
fi
export DISPLAY=":$(tr -d '\n' <"$dir/display")"
xrandr --addmode DUMMY1 1920x1080 &&
  xrandr --output DUMMY0 --mode 1366x768 --pos 0x0 --primary \
    --output DUMMY1 --mode 1920x1080 --pos 1366x0 || {
  echo "the dummy driver gave no two outputs: skipped"
  exit 77
}
[ "$dpi" = - ] || xrandr --dpi "$dpi" || exit 99
# The outputs' state as a full query finds it; Qt reads the state the server last found.
xrandr >/dev/null
if [ "$wm" != 0 ]; then
  openbox --sm-disable >"$dir/wm.log" 2>&1 &
  pids+=($!)
  for ((i = 0; i < 400; i++)); do
    wmctrl -m >/dev/null 2>&1 && break
    sleep 0.05
  done
  wmctrl -m >/dev/null 2>&1 || {
    echo "no window manager:" >&2
    cat "$dir/wm.log" >&2
    exit 99
  }
  if [ "$wm" = gone ]; then
    kill "${pids[-1]}"
    wait "${pids[-1]}" 2>/dev/null
    unset 'pids[-1]'
    if wmctrl -m >/dev/null 2>&1; then
      echo "the window manager did not stop" >&2
      exit 99
    fi
  fi
fi
"$@"
