#!/usr/bin/env bash
# The editor's window at each desktop scale: for each screen size and scale, a private Xvfb
# (no window manager, as a kiosk runs it; a screen of 96 dpi) and tq40-scaleaudit, the scale given once through
# QT_SCALE_FACTOR and once through Xft.dpi as a desktop sets it; at 125 and 150 % also as
# larger fonts at scale 1 (what the forms grow for), Xft.dpi with the scale held at 1 (KDE's
# "force font DPI"), the same under a window manager with a panel's 44 px margin, and with
# scaling switched off. Scaled cases whose logical screen is smaller than 1024 x 660 are left
# out; larger fonts at scale 1 are checked on every screen (the page and the editors grow
# past a small screen, and the area scrolls to them). On every screen also the desktop's own
# font size as KDE sets it (10, 11 and 12 pt, each in a throw-away home), and Droid Sans
# Fallback as the only font for Chinese, at the forms' 9 pt and at 12 pt; and the desktop's
# widget style and colours (tests/shell/desktoplook.sh): Breeze, Kvantum and Fusion at 9 and
# 12 pt (Breeze also under a window manager), and Breeze Dark at 10 pt, each where it is
# installed. Runs in a network
# namespace of its own; nothing links.
#
#   scripts/scale-audit.sh BUILD_DIR OUT_DIR [SIZE...]     (default sizes: 1366x768 1600x900
#                                                           1920x1080 2560x1440 3840x2160)
#   SCALE_AUDIT_PERCENTS="100 150" limits the scales (default 100 125 150 200).
set -u
. "$(dirname "$0")/../tests/xdisplay.sh"
build=${1:?build directory}
out=${2:?output directory}
shift 2
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1366x768 1600x900 1920x1080 2560x1440 3840x2160)
audit=$build/tests/shell/tq40-scaleaudit
withwm=$(cd "$(dirname "$0")/.." && pwd)/tests/shell/withwm.sh
mkdir -p "$out"

if [ -z "${SCALE_AUDIT_ISOLATED:-}" ]; then
  exec unshare -n env SCALE_AUDIT_ISOLATED=1 bash -c 'ip link set lo up; exec "$0" "$@"' \
    "$0" "$build" "$out" "${sizes[@]}"
fi

status=0
tests=$(cd "$(dirname "$0")/.." && pwd)/tests/shell
run_case() { # size percent method
  local size=$1 percent=$2 method=$3 w=${1%x*} h=${1#*x}
  local scale dpi
  scale=$(awk "BEGIN{print $percent/100}")
  if [ "$method" = scale ] || [ "$method" = xft ]; then
    if awk "BEGIN{exit !($w/$scale < 1024 || $h/$scale < 660)}"; then
      return
    fi
  fi
  dpi=$((96 * percent / 100))
  local tag="${size}-${percent}-${method}"
  if ! x_start_xvfb "$out/$tag.xvfb.log" -noreset -dpi 96 -screen 0 "${size}x24"; then
    echo "== $tag: Xvfb did not start"
    status=1
    return
  fi
  local xpid=$X_PID
  local display=":$X_DISPLAY_NUM"
  local -a env=(DISPLAY="$display" QT_QPA_PLATFORM=xcb) wrap=() extra=()
  local growth=1
  case $method in
  scale) env+=(QT_SCALE_FACTOR="$scale") ;;
  fontdpi | fontdpi-panel)
    env+=(QT_SCREEN_SCALE_FACTORS=1 QT_AUTO_SCREEN_SCALE_FACTOR=0)
    growth=$scale
    [ "$method" = fontdpi ] || wrap=("$withwm" 44)
    ;;
  unscaled)
    env+=(QT_ENABLE_HIGHDPI_SCALING=0)
    growth=$scale
    ;;
  font[0-9]*) # the forms were laid out for 9 pt
    wrap=("$tests/desktopfont.sh" "${method#font}")
    growth=$(awk "BEGIN{printf \"%.4f\", ${method#font}/9}")
    ;;
  breeze[0-9]* | kvantum[0-9]* | fusion[0-9]* | breezedark[0-9]*) # a desktop's style or scheme
    local points=${method//[!0-9]/} style=${method%%[0-9]*} look=kde-light
    [ "$style" = breezedark ] && look=kde-dark style=breeze
    [ "$style" = breeze ] || env+=(QT_STYLE_OVERRIDE="$style")
    wrap=("$tests/desktoplook.sh" "$look" "$points")
    # -wm: under a window manager, whose title bar makes the area lower after it shows
    [ "${method%-wm}" = "$method" ] || wrap=("$withwm" 0 "${wrap[@]}")
    extra=(--style "$style")
    growth=$(awk "BEGIN{printf \"%.4f\", $points/9}")
    ;;
  droid) wrap=("$tests/droidcjk.sh") ;;
  droid12)
    wrap=("$tests/droidcjk.sh" "$tests/desktopfont.sh" 12)
    growth=1.3333
    ;;
  esac
  case $method in
  scale | font[0-9]* | droid* | breeze* | kvantum* | fusion*) ;;
  *) echo "Xft.dpi: $dpi" | DISPLAY="$display" xrdb -merge ;;
  esac
  echo "== $tag"
  env "${env[@]}" "${wrap[@]}" "$audit" --shots "$out" --tag "$tag" --growth "$growth" \
    "${extra[@]}" >"$out/$tag.txt" 2>"$out/$tag.err"
  case $? in
  0 | 77) ;; # 77: a style this machine lacks
  *) status=1 ;;
  esac
  grep -E "^(screen|page|editors|faults)" "$out/$tag.txt"
  grep -c "^FAULT" "$out/$tag.txt" >/dev/null && grep "^FAULT" "$out/$tag.txt" | head -5
  kill "$xpid" 2>/dev/null
  wait "$xpid" 2>/dev/null
}

percents=(${SCALE_AUDIT_PERCENTS:-100 125 150 200})
for size in "${sizes[@]}"; do
  for percent in "${percents[@]}"; do
    run_case "$size" "$percent" scale
    run_case "$size" "$percent" xft
    if [ "$percent" -gt 100 ] && [ "$percent" -le 150 ]; then
      run_case "$size" "$percent" fontdpi
      run_case "$size" "$percent" fontdpi-panel
      run_case "$size" "$percent" unscaled
    fi
  done
  for method in font10 font11 font12 droid droid12 breeze9 breeze12 breeze9-wm breeze12-wm \
    kvantum9 kvantum12 fusion9 fusion12 breezedark10; do
    run_case "$size" 100 "$method"
  done
done
exit $status
