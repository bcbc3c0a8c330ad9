#!/bin/bash
# Runs a program on the two monitors of twoscreens.sh (DUMMY0, a 1366x768 panel, and DUMMY1, a
# 1920x1080 monitor right of it) with the screens' scales as a desktop gives them to Qt 5
# (QT_SCREEN_SCALE_FACTORS). FACTORS are written with commas for the semicolons, which CMake
# would take for list separators: DUMMY0=1,DUMMY1=2. Xft.dpi is 96, so that nothing else
# scales. Exits with 77 (skipped) where the two screens cannot be had.
#
#   scaledscreens.sh FACTORS program args...
factors=${1//,/;}
shift
here=$(cd "$(dirname "$0")" && pwd)
exec "$here/twoscreens.sh" 96 bash -c 'echo "Xft.dpi: 96" | xrdb -merge || exit 99
  exec env QT_QPA_PLATFORM=xcb QT_AUTO_SCREEN_SCALE_FACTOR=0 QT_SCREEN_SCALE_FACTORS="$0" "$@"' \
  "$factors" "$@"
