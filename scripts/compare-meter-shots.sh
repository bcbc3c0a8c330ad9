#!/bin/bash
# Screenshots of two builds of the editor, side by side, for the looks the meters and the busy
# overlay give: the linked page with its meters moved to the same levels, and the busy overlay
# of a connect, each at 100 %, 150 % and 200 %, at a 12 pt desktop font and on 1366 x 768.
# Every pair is compared pixel for pixel (ImageMagick's compare -metric AE); the pictures and
# a difference image for each pair that differs stay in OUT.
#
#   scripts/compare-meter-shots.sh OLD_BUILD NEW_BUILD OUT [CASE...]
#
# CASE is one of page-100 page-150 page-200 page-font12 page-1366 busy-100 busy-150 busy-200
# busy-font12 busy-1366 (all by default). Runs itself inside a private network namespace; the
# simulated unit of NEW_BUILD answers at 127.0.0.2. Exits 1 when a pair differs.
set -euo pipefail

# shellcheck source=scripts/shotlib.sh
. "$(dirname "$0")/shotlib.sh"
shots_arguments "$0" 14 "$@"
[ ${#CASES[@]} -gt 0 ] || CASES=(page-100 page-150 page-200 page-font12 page-1366
  busy-100 busy-150 busy-200 busy-font12 busy-1366)

shots_enter_namespace "$0" "$OLD" "$NEW" "$OUT" "${CASES[@]}"
SIM=$NEW/sim/tq40-sim
trap shots_cleanup EXIT

# Runs one build for one case and leaves its screenshot(s) in OUT/<case>-<label>*.png.
shoot() { # build label case
  local build=$1 label=$2 name=$3 size scale font i
  read -r size scale font < <(shots_setup_of "$name")
  shots_start_display "$size" "$scale" "$font"
  local simargs=(--meter-rate 4)
  [ "${name%%-*}" = busy ] && simargs+=(--reject-identity)
  shots_start_sim "$SIM" "${simargs[@]}"
  shots_start_editor "$build"
  sleep 2
  # The connect entry stands first in the menu bar, top left of the maximised window.
  xdotool mousemove "$(awk -v s="$scale" 'BEGIN { printf "%d", 14 * s }')" \
    "$(awk -v s="$scale" 'BEGIN { printf "%d", 10 * s }')" click 1

  if [ "${name%%-*}" = page ]; then
    shots_stop_meters 4 || true
    sleep 1
    import -window root "$OUT/$name-$label.png"
  else
    # The overlay's ring turns: as many pictures as the connect's wait of 4 s leaves time for
    # (uncompressed, so that they come quickly and catch many of the ring's 12 frames).
    sleep 0.8
    local until=$(($(date +%s%N) / 1000000 + 2200))
    for ((i = 0; i == 0 || $(date +%s%N) / 1000000 < until; i++)); do
      import -window root "$OUT/$name-$label-$i.ppm"
    done
  fi
  shots_end_run
}

status=0
for name in "${CASES[@]}"; do
  shoot "$OLD" old "$name"
  shoot "$NEW" new "$name"
  if [ "${name%%-*}" = page ]; then
    d=$(shots_ae "$OUT/$name-old.png" "$OUT/$name-new.png" "$OUT/$name-diff.png")
    [ "$d" = 0 ] && rm -f "$OUT/$name-diff.png"
    echo "$name: $d pixels differ"
    [ "$d" = 0 ] || status=1
  else
    # The ring: where two pictures of one build differ. Outside it the first pictures must
    # match; inside it each new picture is looked for among the old ones (the ring's pixels
    # after repaints of the ring alone are checked in tst_qprogressindicator).
    olds=("$OUT/$name"-old-*.ppm)
    news=("$OUT/$name"-new-*.ppm)
    box=
    for f in "${olds[@]:1}" "${news[@]}"; do
      b=$(compare -metric AE "$OUT/$name-old-0.ppm" "$f" -compose src -highlight-color white \
        -lowlight-color black png:- 2>/dev/null | convert png:- -format '%@' info: 2>/dev/null || true)
      case $b in [1-9]*x*+*+*) box=$b; break ;; esac
    done
    region="0,0 0,0" crop=
    if [ -n "$box" ]; then
      read -r w h x y < <(sed 's/[x+]/ /g' <<<"$box")
      region="$((x - 8)),$((y - 8)) $((x + w + 8)),$((y + h + 8))"
      crop="$((w + 16))x$((h + 16))+$((x - 8))+$((y - 8))"
    fi
    convert "$OUT/$name-old-0.ppm" -fill black -draw "rectangle $region" "$OUT/$name-old-masked.png"
    convert "$OUT/$name-new-0.ppm" -fill black -draw "rectangle $region" "$OUT/$name-new-masked.png"
    outside=$(shots_ae "$OUT/$name-old-masked.png" "$OUT/$name-new-masked.png")
    rm -f "$OUT/$name"-*-masked.png
    # The ring's distinct pictures (its frames caught) of each build, and how many of the new
    # build's are among the old build's.
    oldrings=() newrings=() matched=0
    if [ -n "$crop" ]; then
      ring() { convert "$1" -crop "$crop" +repage png:- | identify -format '%#' png:-; }
      mapfile -t oldrings < <(for f in "${olds[@]}"; do ring "$f"; echo; done | sort -u)
      mapfile -t newrings < <(for f in "${news[@]}"; do ring "$f"; echo; done | sort -u)
      for r in "${newrings[@]}"; do
        [[ " ${oldrings[*]} " == *" $r "* ]] && matched=$((matched + 1))
      done
    fi
    for label in old new; do
      convert "$OUT/$name-$label-0.ppm" "$OUT/$name-$label-0.png"
      if [ -n "${TQ_SHOTS_KEEP:-}" ]; then
        for f in "$OUT/$name-$label"-[1-9]*.ppm; do convert "$f" "${f%.ppm}.png"; done
      fi
      rm -f "$OUT/$name-$label"-*.ppm
    done
    echo "$name: $outside pixels differ outside the ring (${box:-not seen turning});" \
      "of ${#newrings[@]} ring frames caught in ${#news[@]} new pictures, $matched are among" \
      "the ${#oldrings[@]} caught in ${#olds[@]} old ones"
    [ "$outside" = 0 ] || status=1
  fi
done
exit "$status"
