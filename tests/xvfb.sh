#!/bin/bash
# Runs a program on a private Xvfb with a display number of its own (tests/xdisplay.sh), so
# that tests started side by side never race for one number as `xvfb-run -a` does; the
# server says on the descriptor when it is ready (-displayfd).
#
#   xvfb.sh [-s "server arguments"] program args...
args=()
if [ "${1-}" = -s ]; then
  read -r -a args <<<"$2"
  shift 2
fi
. "$(dirname "$0")/xdisplay.sh"
x_claim_display || exit 97
dfile=$(mktemp "${TMPDIR:-/tmp}/tq-xvfb-XXXXXX") || exit 98
log=$(mktemp "${TMPDIR:-/tmp}/tq-xvfb-log-XXXXXX") || exit 98
Xvfb ":$X_DISPLAY_NUM" -displayfd 9 -nolisten tcp "${args[@]}" 9>"$dfile" >"$log" 2>&1 &
xpid=$!
for ((i = 0; i < 600; i++)); do
  [ -s "$dfile" ] && break
  if ! kill -0 "$xpid" 2>/dev/null; then
    break
  fi
  sleep 0.05
done
if [ ! -s "$dfile" ]; then
  echo "xvfb.sh: Xvfb did not start:" >&2
  cat "$log" >&2
  kill "$xpid" 2>/dev/null
  rm -f "$dfile" "$log"
  exit 97
fi
export DISPLAY=":$(tr -d '\n' <"$dfile")"
rm -f "$dfile"
"$@"
rc=$?
kill "$xpid" 2>/dev/null
wait "$xpid" 2>/dev/null
rm -f "$log"
exit $rc
