#!/bin/bash
# Screenshots of two builds of the editor, side by side, of everything a user opens: the mixer
# page unlinked, linked (its meters stopped at the same levels) and scrolled along its rows,
# strip buttons under the pointer and held down, faders and a level field holding the focus,
# an open menu, the about box, the target address dialog, the stereo-link question and the
# page after it, and every editor opened from its strip's button or its menu entry (some a
# second time, for another channel), with each tab and page of it a click reaches and each
# page of its scrolled parts (the EQ editor's bands). The linked unit holds a state in which
# every strip differs. Each case is one screen: 100 (1920 x 1080), 150 (2880 x 1620 at 150 %),
# 200 (3840 x 2160 at 200 %), font12 (1920 x 1080, KDE's font setting of 12 pt) and 1366
# (1366 x 768). Every pair is compared pixel for pixel (ImageMagick's compare -metric AE); the
# pictures, a difference image for each pair that differs and each build's list of its shown
# widgets (place, geometry, font, palette: diff them to find why) stay in OUT/<case>/.
#
#   scripts/compare-shots.sh OLD_BUILD NEW_BUILD OUT [CASE...]
#
# The real editor of each build is driven by X clicks (xdotool); NEW_BUILD's
# tests/support/libtq_shotdriver.so, loaded into both, says where to click and when the window
# has settled. Runs itself inside a private network namespace; the simulated unit of NEW_BUILD
# answers at 127.0.0.2, given the varied state by NEW_BUILD's view host (TQ_SHOTS_TOOLS=BUILD
# takes the unit, the view host and the driver from another build). TQ_SHOTS_FRESH=1 repaints
# the window whole before each shot: a pair that then matches differed only in pixels kept
# from an earlier paint. OUT/summary.txt lists the counts. Exits 1 when a pair differs.
set -euo pipefail

# shellcheck source=scripts/shotlib.sh
. "$(dirname "$0")/shotlib.sh"
shots_arguments "$0" 24 "$@"
[ ${#CASES[@]} -gt 0 ] || CASES=(100 150 200 font12 1366)

shots_enter_namespace "$0" "$OLD" "$NEW" "$OUT" "${CASES[@]}"
TOOLS=$(cd "${TQ_SHOTS_TOOLS:-$NEW}" && pwd)
SIM=$TOOLS/sim/tq40-sim
VIEWHOST=$TOOLS/tests/viewhost/tq40-viewhost
DRIVER=$TOOLS/tests/support/libtq_shotdriver.so
[ -f "$DRIVER" ] || { echo "no $DRIVER: build the target tq_shotdriver" >&2; exit 2; }
trap shots_cleanup EXIT

# The editors, each with what opens it: a strip's button on the page, or (@) a menu entry, and
# the buttons in it that show another page.
EDITORS=(
  "SendWindows =HomeWindow/widget_1/widget_send"
  "GateView =HomeWindow/widget_2/toolButton_gate"
  "CompView =HomeWindow/widget_3/toolButton_comp"
  "PeqView =HomeWindow/widget_6/toolButton_peq"
  "EffParam =HomeWindow/widget_F2/toolButton_mode =EffParam/toolButton_mode"
  "DynamicBassWindows =HomeWindow/widget_4/toolButton_bass"
  "CopyWindows =HomeWindow/widget_5/toolButton_Copy"
  "LHPassView =HomeWindow/widget_A2/toolButton_LHM"
  "NetworkSet @networkAction"
  "MaxVolView @maxVolAction"
  "CopyOutView =HomeWindow/widget_A3/toolButton_copy"
)

# Strip buttons in each of their looks (the linked unit's state gives them), with the pointer
# over them, and some held down.
HOVERS=(widget_1/toolButton_mute widget_1/toolButton_bass widget_1/toolButton_gate
  widget_1/toolButton_ToL widget_1/toolButton_ToR widget_1/toolButton_Copy
  widget_2/toolButton_phaser toolButton_Link1 widget_DCA1/toolButton_CH1
  widget_DCA1/toolButton_CH3 widget_DCA1/toolButton_CH5 widget_DCA1/toolButton_delete
  widget_DCA2/toolButton_mute widget_A3/toolButton_copy)
PRESSES=(widget_1/toolButton_mute widget_DCA1/toolButton_CH3 toolButton_Link1)
# Faders and a level field clicked, so that they hold the focus (a fader's handle then shows
# its other picture, a field its cursor).
FOCUSES=(widget_1/horizontalSlider_Vol widget_M/horizontalSlider_Vol
  widget_DCA1/horizontalSlider_Vol widget_1/horizontalSlider_Pan widget_1/lineEdit)
# Editors opened a second time, for another channel.
AGAIN=(
  "PeqView =HomeWindow/widget_7/toolButton_peq"
  "GateView =HomeWindow/widget_1/toolButton_gate"
  "EffParam =HomeWindow/widget_F1/toolButton_mode"
)

# One command to the driver, its answer on standard output.
drv() {
  local reply
  echo "$*" >&5
  if ! read -t 60 -r reply <&6; then
    echo "driver: no answer to '$*'" >&2
    return 1
  fi
  echo "$reply"
}

# A click where the driver says the widget (or, with @, the action) is.
click() { # path | @action
  local at
  if [ "${1:0:1}" = @ ]; then at=$(drv action "${1:1}"); else at=$(drv pos "$1"); fi
  [ "$at" != none ] || { echo "$CASE $LABEL: $1 not shown" >&2; return 1; }
  # shellcheck disable=SC2086
  xdotool mousemove $at click 1
}

# Closes the modal window up: its Cancel button, else Escape (without a window manager X gives
# the keys to the window under the pointer).
dismiss() {
  local at
  at=$(drv pos "^/~Cancel")
  # shellcheck disable=SC2086
  if [ "$at" != none ]; then
    xdotool mousemove $at click 1
  else
    at=$(drv modalpos)
    [ "$at" = none ] || xdotool mousemove $at key Escape
  fi
  sleep 0.3
  [ "$(drv modal)" = none ] || echo "$CASE $LABEL: a modal window stays up" >&2
}

# The pointer rests in the screen's bottom right corner, the same for both builds.
park() { xdotool mousemove "$((WIDTH - 1))" "$((HEIGHT - 1))"; }

# Shoots the screen once the window has settled, with the list of its shown widgets.
shot() { # name
  local settled
  # TQ_SHOTS_FRESH=1 repaints the window whole first: a pair that then matches differed only
  # in pixels left from earlier paints.
  [ -z "${TQ_SHOTS_FRESH:-}" ] || drv repaint =MainWindow >/dev/null
  settled=$(drv settle)
  [ "$settled" = ok ] || echo "$CASE $LABEL $1: $settled" >&2
  import -window root "$OUT/$CASE/$1-$LABEL.png"
  drv dump "$OUT/$CASE/$1-$LABEL.txt" >/dev/null
  SHOTS+=("$1")
}

# Each tab of each shown tab widget of the editor, clicked in turn, and each page of each of
# its parts that scroll.
shoot_parts() { # editor prefix
  local editor=$1 prefix=$2 entry name count i
  for entry in $(drv tabs "$editor"); do
    name=${entry%:*} count=${entry##*:}
    for ((i = 0; i < count; i++)); do
      # shellcheck disable=SC2046
      xdotool mousemove $(drv tab "=$editor/$name" "$i") click 1
      park
      shot "$prefix-$name$i"
    done
  done
  for entry in $(drv scrolls "$editor"); do
    name=${entry%:*} count=${entry##*:}
    count=$((${count%,*} > ${count#*,} ? ${count%,*} : ${count#*,}))
    for ((i = 1; i <= count; i++)); do
      drv scroll "=$editor/$name" "$i" >/dev/null
      shot "$prefix-$name-page$i"
    done
    drv scroll "=$editor/$name" 0 >/dev/null
  done
}

# Opens the editor of the row (name, opener, buttons that show its other pages) as a user does
# and shoots it with each of its tabs, pages and scrolled parts, then closes it.
shoot_editor() { # prefix row
  local prefix=$1 editor opener pages p n
  read -r editor opener pages <<<"$2"
  if [ "${opener:0:1}" != @ ]; then drv ensure "$opener" >/dev/null; fi
  click "$opener"
  park
  for ((n = 0; n < 100; n++)); do [ "$(drv opened "$editor")" = yes ] && break; sleep 0.05; done
  [ "$n" -lt 100 ] || echo "$CASE $LABEL: $editor did not open" >&2
  shot "$prefix$editor"
  shoot_parts "$editor" "$prefix$editor"
  for p in $pages; do
    click "$p"
    park
    shot "$prefix$editor-${p##*/}"
    shoot_parts "$editor" "$prefix$editor-${p##*/}"
  done
  drv close >/dev/null
}

# Runs one build for the case and leaves its pictures in OUT/<case>/<shot>-<label>.png.
shoot() { # build label
  local build=$1 size scale font row p at n i
  LABEL=$2
  SHOTS=()
  read -r size scale font < <(shots_setup_of "$CASE")
  WIDTH=${size%x*} HEIGHT=${size#*x}
  shots_start_display "$size" "$scale" "$font"
  shots_start_sim "$SIM" --meter-rate 4
  # The unit holds a state in which every strip differs (given to it by the view host as by
  # another editor before), which the window reads when it links.
  (cd "$SHOTS_DIR" && env HOME="$SHOTS_DIR/home" QT_QPA_PLATFORM=offscreen \
    "$VIEWHOST" --unit "$SHOTS_ADDRESS" --shot "$SHOTS_DIR/varied.png" \
    home varied >"$SHOTS_DIR/viewhost.log" 2>&1) ||
    echo "$CASE $LABEL: the unit did not take the varied state" >&2
  mkfifo "$SHOTS_DIR/in" "$SHOTS_DIR/out"
  # Read and write ends that never block, whichever side opens first.
  exec 5<>"$SHOTS_DIR/in" 6<>"$SHOTS_DIR/out"
  shots_start_editor "$build" LD_PRELOAD="$DRIVER" TQ_SHOTDRIVER="$SHOTS_DIR"
  drv ready >/dev/null
  park
  shot page-unlinked

  # An open menu with its first submenu open, the about box and the target address dialog.
  click @modeMenu
  sleep 0.3
  # shellcheck disable=SC2046
  xdotool mousemove $(drv action loadMenu)
  sleep 0.3
  # The submenu opens on a move within the entry.
  xdotool mousemove_relative 1 0
  sleep 0.5
  shot menu
  xdotool key Escape key Escape
  click @aboutAction
  sleep 0.5
  [ "$(drv modal)" != none ] || echo "$CASE $LABEL: no about box" >&2
  shot about
  dismiss
  click @targetIpAction
  sleep 0.5
  [ "$(drv modal)" != none ] || echo "$CASE $LABEL: no target address dialog" >&2
  shot targetip
  dismiss
  park

  # Connected once the unit's meters run; a click the menu bar missed is made again.
  for ((n = 0; n < 3; n++)); do
    click @connectAction
    park
    for ((i = 0; i < 100; i++)); do
      echo info >&7
      sleep 0.1
      grep -q "meters on" "$SHOTS_DIR/sim.out" && break 2
    done
  done
  shots_stop_meters 4 || echo "$CASE $LABEL: the meters did not stop" >&2
  sleep 1
  shot page-linked
  shoot_parts HomeWindow page-linked
  for p in "${HOVERS[@]}"; do
    drv ensure "=HomeWindow/$p" >/dev/null
    # shellcheck disable=SC2046
    xdotool mousemove $(drv pos "=HomeWindow/$p")
    shot "hover-${p//\//-}"
  done
  # Held down, then let go away from the button (which takes no click so).
  for p in "${PRESSES[@]}"; do
    drv ensure "=HomeWindow/$p" >/dev/null
    # shellcheck disable=SC2046
    xdotool mousemove $(drv pos "=HomeWindow/$p") mousedown 1
    shot "press-${p//\//-}"
    park
    xdotool mouseup 1
  done
  park
  # The unit is silent now: the window reads it again once (after 2 s); the editors come after.
  sleep 3

  for p in "${FOCUSES[@]}"; do
    drv ensure "=HomeWindow/$p" >/dev/null
    if [ "${p##*/}" = lineEdit ]; then at=$(drv pos "=HomeWindow/$p"); else at=$(drv handle "=HomeWindow/$p"); fi
    # shellcheck disable=SC2086
    xdotool mousemove $at click 1
    park
    shot "focus-${p//\//-}"
  done

  for row in "${EDITORS[@]}"; do shoot_editor "" "$row"; done
  for row in "${AGAIN[@]}"; do shoot_editor again- "$row"; done

  # The first pair linked and the second (linked in the unit's state) unlinked, by the first and
  # the second button of a pair, each after its question.
  for p in toolButton_Link1 toolButton_Link4; do
    drv ensure "=HomeWindow/$p" >/dev/null
    click "=HomeWindow/$p"
    park
    sleep 0.3
    [ "$(drv modal)" != none ] || echo "$CASE $LABEL: no question for $p" >&2
    shot "question-$p"
    click "^/~Yes"
    park
  done
  drv ensure "=HomeWindow/toolButton_Link1" >/dev/null
  shot page-stereo
  exec 5>&- 6<&-
  shots_end_run
}

status=0
: >"$OUT/summary.txt"
for CASE in "${CASES[@]}"; do
  mkdir -p "$OUT/$CASE"
  rm -f "$OUT/$CASE"/*-diff.png
  shoot "$OLD" old
  shoot "$NEW" new
  for s in "${SHOTS[@]}"; do
    if [ ! -f "$OUT/$CASE/$s-old.png" ]; then
      d="missing in the old build"
    else
      d=$(shots_ae "$OUT/$CASE/$s-old.png" "$OUT/$CASE/$s-new.png" "$OUT/$CASE/$s-diff.png")
      [ "$d" = 0 ] && rm -f "$OUT/$CASE/$s-diff.png"
    fi
    echo "$CASE $s: $d pixels differ" | tee -a "$OUT/summary.txt"
    [ "$d" = 0 ] || status=1
  done
done
exit "$status"
