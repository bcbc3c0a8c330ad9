#!/bin/bash
# Runs a program under a desktop's colours and widget style, in a fresh home removed after it:
#   kde-dark     KDE Plasma with Breeze Dark's colours (Qt's KDE theme reads kdeglobals), the
#                style KDE names (Breeze); QT_STYLE_OVERRIDE in the environment overrides it
#   kde-light    KDE Plasma with its stock light colours and style
#   qt5ct-dark   qt5ct's platform theme with its "darker" colour scheme and the Fusion style
#   gtk2-dark    GTK 2's platform theme and style with the Adwaita-dark theme
#   plain        no desktop at all
# POINTS sets the desktop's font size (KDE's kdeglobals; the forms were laid out for 9).
#
#   desktoplook.sh LOOK POINTS program args...
look=$1 points=$2
shift 2
recipes=$(cd "$(dirname "$0")" && pwd)
home=$(mktemp -d "${TMPDIR:-/tmp}/tq-desktop-look-XXXXXX") || exit 99
mkdir -p "$home/.config"
font="font=Noto Sans,$points,-1,5,50,0,0,0,0,0"
kde() {
  export XDG_CURRENT_DESKTOP=KDE KDE_SESSION_VERSION=5
}
case $look in
kde-dark)
  kde
  sed "s/^font=.*/$font/" "$recipes/kdeglobals-breeze-dark" >"$home/.config/kdeglobals"
  ;;
kde-light)
  kde
  printf '[General]\n%s\n' "$font" >"$home/.config/kdeglobals"
  ;;
qt5ct-dark)
  export QT_QPA_PLATFORMTHEME=qt5ct
  mkdir -p "$home/.config/qt5ct"
  printf '[Appearance]\ncolor_scheme_path=/usr/share/qt5ct/colors/darker.conf\ncustom_palette=true\nstyle=Fusion\n[Fonts]\ngeneral="Noto Sans,%s,-1,5,50,0,0,0,0,0"\n' \
    "$points" >"$home/.config/qt5ct/qt5ct.conf"
  ;;
gtk2-dark)
  export QT_QPA_PLATFORMTHEME=gtk2 GTK2_RC_FILES=/usr/share/themes/Adwaita-dark/gtk-2.0/gtkrc
  printf 'gtk-theme-name="Adwaita-dark"\ngtk-font-name="Noto Sans %s"\n' "$points" >"$home/.gtkrc-2.0"
  ;;
plain) ;;
*)
  echo "unknown look $look" >&2
  rm -rf "$home"
  exit 99
  ;;
esac
HOME=$home XDG_CONFIG_HOME=$home/.config "$@"
rc=$?
rm -rf "$home"
exit $rc
