#!/bin/bash
# Runs a program on a private Xvfb with a display number of its own (tests/xdisplay.sh), so
# that tests started side by side never race for one number as `xvfb-run -a` does.
#
#   xvfb.sh [-s "server arguments"] program args...
args=()
if [ "${1-}" = -s ]; then
  read -r -a args <<<"$2"
  shift 2
fi
. "$(dirname "$0")/xdisplay.sh"
log=$(mktemp "${TMPDIR:-/tmp}/tq-xvfb-log-XXXXXX") || exit 98
x_start_xvfb "$log" "${args[@]}" || { rm -f "$log"; exit 97; }
export DISPLAY=":$X_DISPLAY_NUM"
"$@"
rc=$?
# A failed program's report says what the server said too (a client refused, a server gone).
if [ "$rc" -ne 0 ]; then
  kill -0 "$X_PID" 2>/dev/null || echo "xvfb.sh: the X server on :$X_DISPLAY_NUM is gone" >&2
  if [ -s "$log" ]; then
    echo "xvfb.sh: the X server's log:" >&2
    cat "$log" >&2
  fi
fi
kill "$X_PID" 2>/dev/null
wait "$X_PID" 2>/dev/null
rm -f "$log"
exit $rc
