#!/bin/bash
# Runs a program on a private X server with two monitors, as a laptop with an external screen
# beside it: Xorg's dummy driver gives two RandR outputs (the only screens Qt sees on X),
# DUMMY0, a 1366x768 panel, and DUMMY1, a 1920x1080 monitor right of it. FACTORS are the
# screens' scales as a desktop gives them to Qt 5 (QT_SCREEN_SCALE_FACTORS), written with
# commas for the semicolons, which CMake would take for list separators: DUMMY0=1,DUMMY1=2.
# Xft.dpi is 96, so that nothing else scales.
#
#   scaledscreens.sh FACTORS program args...
factors=${1//,/;}
shift
dir=$(mktemp -d) || exit 99
cat >"$dir/xorg.conf" <<'EOT'
Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoEnableDevices" "false"
  Option "DontVTSwitch" "true"
EndSection
Section "Device"
  Identifier "card"
  Driver "dummy"
  VideoRam 512000
  Option "Monitor-DUMMY0" "panel"
  Option "Monitor-DUMMY1" "external"
EndSection
Section "Monitor"
  Identifier "panel"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
  DisplaySize 309 174
  Modeline "1366x768" 85.25 1366 1440 1576 1784 768 771 781 798 -hsync +vsync
  Option "PreferredMode" "1366x768"
EndSection
Section "Monitor"
  Identifier "external"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
  DisplaySize 531 299
  Option "PreferredMode" "1920x1080"
EndSection
Section "Screen"
  Identifier "screen"
  Device "card"
  Monitor "panel"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual 5760 2160
  EndSubSection
EndSection
EOT
stop() {
  [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
  rm -rf "$dir"
}
# The server picks a free display itself and says which.
Xorg -displayfd 3 -config "$dir/xorg.conf" -nolisten tcp -noreset -novtswitch -sharevts \
  -logfile "$dir/xorg.log" 3>"$dir/display" >"$dir/out" 2>&1 &
server=$!
for ((i = 0; i < 400; i++)); do
  [ -s "$dir/display" ] && break
  sleep 0.05
done
if ! [ -s "$dir/display" ]; then
  echo "no X server:" >&2
  cat "$dir/out" >&2
  stop
  exit 99
fi
DISPLAY=":$(tr -dc 0-9 <"$dir/display")"
export DISPLAY
if ! xrandr --addmode DUMMY1 1920x1080 ||
  ! xrandr --output DUMMY0 --mode 1366x768 --pos 0x0 --primary \
    --output DUMMY1 --mode 1920x1080 --pos 1366x0 ||
  ! echo "Xft.dpi: 96" | xrdb -merge; then
  echo "the two screens could not be set up" >&2
  stop
  exit 99
fi
# Until the server gives both outputs their place, Qt may find one screen only.
for ((i = 0; i < 400; i++)); do
  [ "$(xrandr | grep -c ' connected [a-z ]*[0-9]*x[0-9]*+[0-9]*+[0-9]*')" = 2 ] && break
  sleep 0.05
done
QT_QPA_PLATFORM=xcb QT_AUTO_SCREEN_SCALE_FACTOR=0 QT_SCREEN_SCALE_FACTORS=$factors "$@"
status=$?
stop
exit $status
