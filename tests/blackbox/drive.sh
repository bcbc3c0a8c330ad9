# Drives the editor from outside like a user: positions from the accessibility bus, input
# through xdotool, closing through the window manager. Sourced after xsession.sh.

DRIVE_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
DRIVE_APP=tq40-editor

drive_wait_app() { # seconds
  /usr/bin/python3 "$DRIVE_DIR/atspi.py" wait "$DRIVE_APP" "$1"
}

# Clicks the menu-bar entry with the given text (without its "&").
drive_click_menu() {
  local xy
  xy=$(/usr/bin/python3 "$DRIVE_DIR/atspi.py" find "$DRIVE_APP" "menu item" "$1") || {
    echo "no menu entry $1" >&2
    return 1
  }
  # shellcheck disable=SC2086
  xdotool mousemove $xy click 1
}

# Waits until the file has a line matching the extended regular expression.
drive_wait_log() { # file pattern seconds
  local file=$1 pattern=$2 i
  for ((i = 0; i < $3 * 20; i++)); do
    grep -Eq -- "$pattern" "$file" 2>/dev/null && return 0
    sleep 0.05
  done
  echo "not in $file within $3 s: $pattern" >&2
  return 1
}

# Presses on the slider at its centre, moves the pointer by dy pixels in steps, releases.
drive_drag_slider() { # x y w h dy
  local cx=$(($1 + $3 / 2)) cy=$(($2 + $4 / 2)) dy=$5 step i
  step=$((dy > 0 ? 4 : -4))
  xdotool mousemove "$cx" "$cy" mousedown 1
  for ((i = step; (step > 0 && i <= dy) || (step < 0 && i >= dy); i += step)); do
    xdotool mousemove "$cx" $((cy + i))
    sleep 0.02
  done
  xdotool mouseup 1
}

# Asks the window manager to close the editor's window (WM_DELETE_WINDOW) and waits for the
# process to end; its exit status is returned, 124 when it did not end in time.
drive_close() { # pid seconds
  local pid=$1 i
  wmctrl -c "TQ40-2" || true
  for ((i = 0; i < $2 * 20; i++)); do
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid"
      return $?
    fi
    sleep 0.05
  done
  return 124
}
