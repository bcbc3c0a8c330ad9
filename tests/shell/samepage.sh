#!/bin/sh
# Runs the scale audit on the X display as it is, then once more after setting the display's
# Xft.dpi to DPI as a desktop's font settings do: the second run's page must equal the
# first's, pixel for pixel (a screen of 96 dpi draws the same with or without Xft.dpi: 96).
#
#   samepage.sh DPI tq40-scaleaudit args...
dpi=$1
audit=$2
shift 2
dir=$(mktemp -d) || exit 99
trap 'rm -rf "$dir"' EXIT
"$audit" --shots "$dir" --tag bare "$@" || exit 1
echo "Xft.dpi: $dpi" | xrdb -merge || exit 99
"$audit" --editors none --same-page "$dir/bare-page.png" "$@"
