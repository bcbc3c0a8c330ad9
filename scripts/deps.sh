#!/bin/bash
# Installs the Debian packages the build, the tests and the demo need, when any is missing.
set -euo pipefail
PKGS=(build-essential cmake qtbase5-dev qtbase5-dev-tools libqt5serialport5-dev
      libbenchmark-dev clang clang-format lld libclang-rt-14-dev iproute2 util-linux
      xvfb xauth fonts-noto-cjk
      # the Wayland platform, and a headless compositor for its test
      qtwayland5 weston
      # the demo and the black-box test: a window manager, input, window control,
      # the accessibility bus and its Python client, screenshots
      openbox xdotool wmctrl x11-utils dbus at-spi2-core python3-pyatspi imagemagick
      # the scale audit sets Xft.dpi as a desktop does, and checks a desktop whose only font
      # for Chinese is Droid Sans Fallback
      x11-xserver-utils fonts-droid-fallback
      # the X screen's size and its monitors' names read before Qt starts (the desktop
      # scale), and the start-up benchmark, which watches the display for a window's first
      # pixels
      libxcb1-dev libxcb-randr0-dev libxcb-damage0-dev
      # fontconfig's set-up started before Qt's, beside it
      libfontconfig-dev
      # two monitors for the tests: Xorg with its dummy driver
      xserver-xorg-video-dummy
      # the desktops' widget styles and colour schemes the look tests and the scale audit try:
      # KDE's Breeze, Kvantum, qt5ct, GTK 2's style and theme with Adwaita-dark
      breeze qt5-style-kvantum qt5ct qt5-style-plugins gnome-themes-extra)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
