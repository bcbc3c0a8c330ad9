#!/bin/sh
# Runs a program with the desktop font of a KDE session of that size (KDE's stock size is 10,
# GNOME's 11): Qt's KDE theme takes the application font from kdeglobals. The home is a fresh
# one, removed after the program.
#
#   desktopfont.sh POINTS program args...
points=$1
shift
home=$(mktemp -d "${TMPDIR:-/tmp}/tq-desktop-font-XXXXXX") || exit 99
mkdir -p "$home/.config"
printf '[General]\nfont=Noto Sans,%s,-1,5,50,0,0,0,0,0\n' "$points" >"$home/.config/kdeglobals"
HOME=$home XDG_CONFIG_HOME=$home/.config XDG_CURRENT_DESKTOP=KDE KDE_SESSION_VERSION=5 "$@"
rc=$?
rm -rf "$home"
exit $rc
