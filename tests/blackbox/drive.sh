# Drives the editor from outside like a user: positions from the accessibility bus, input
# through xdotool, closing through the window manager. Sourced after xsession.sh. With two
# copies running, DRIVE_APP=tq40-editor@PID names the one to drive.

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

# Waits until the application shows a ROLE named NAME (a box's text is a "label").
drive_wait_shown() { # role name seconds
  local i
  for ((i = 0; i < $3 * 10; i++)); do
    /usr/bin/python3 "$DRIVE_DIR/atspi.py" find "$DRIVE_APP" "$1" "$2" >/dev/null && return 0
    sleep 0.1
  done
  echo "no $1 \"$2\" shown within $3 s" >&2
  return 1
}

# Presses the ROLE named NAME ("push button" OK of a box), whatever window covers it.
drive_press() { # role name
  /usr/bin/python3 "$DRIVE_DIR/atspi.py" press "$DRIVE_APP" "$1" "$2"
}

# The X window of the process's main window.
drive_window() { # pid
  xdotool search --all --onlyvisible --pid "$1" --name '^TQ40-2' 2>/dev/null | head -1
}

# Waits until the window's picture has changed `changes` times while nobody touches it (its
# meters move on), taking up to `shots` pictures. Where another window covers it, the picture
# shows that one.
drive_window_moves() { # window shots changes
  local last sum i seen=0
  last=$(import -window "$1" rgb:- 2>/dev/null | md5sum)
  for ((i = 1; i < $2; i++)); do
    sleep 0.1
    sum=$(import -window "$1" rgb:- 2>/dev/null | md5sum)
    if [ "$sum" != "$last" ]; then
      seen=$((seen + 1))
      [ "$seen" -ge "$3" ] && return 0
      last=$sum
    fi
  done
  return 1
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
  local pid=$1 window
  window=$(drive_window "$pid")
  if [ -n "$window" ]; then
    wmctrl -i -c "$window" || true
  else
    wmctrl -c "TQ40-2" || true
  fi
  drive_wait_end "$pid" "$2"
}

# Waits for the process to end; its exit status is returned, 124 when it did not end in time.
drive_wait_end() { # pid seconds
  local pid=$1 i
  for ((i = 0; i < $2 * 20; i++)); do
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid"
      return $?
    fi
    sleep 0.05
  done
  return 124
}
