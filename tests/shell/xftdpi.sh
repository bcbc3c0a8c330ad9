#!/bin/sh
# Runs a program on the X display it is given after setting that display's Xft.dpi, as a
# desktop's font settings (KDE's "force font DPI") do before any program starts.
#
#   xftdpi.sh DPI program args...
dpi=$1
shift
echo "Xft.dpi: $dpi" | xrdb -merge || exit 99
exec "$@"
