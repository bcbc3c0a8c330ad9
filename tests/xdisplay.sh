# A display number for a private X server, sourced by the scripts that start one.
#
# Every test runs in a network namespace of its own, and an X server's socket in the abstract
# namespace is private to it: `-displayfd` then finds display 0 free in each of them, and
# servers started side by side shared one number and the files named after it (the compiled
# keymap: "XKB: Failed to compile keymap", the server gone). The number is claimed instead with
# a lock on a file in /tmp, which every namespace sees; the descriptor is inherited by the
# server, so the claim ends when the server and the shell that claimed it are gone.
#
#   x_claim_display   sets X_DISPLAY_NUM (200 and above; X servers of the desktop keep below)
x_claim_display() {
  local n fd
  for ((n = 200; n < 1200; n++)); do
    [ -e "/tmp/.X$n-lock" ] && continue
    exec {fd}>>"/tmp/.tq-x$n.lock" || continue
    if flock -n "$fd" && ! [ -e "/tmp/.X$n-lock" ]; then
      X_DISPLAY_NUM=$n
      return 0
    fi
    exec {fd}>&-
  done
  echo "no free X display number" >&2
  return 1
}

#   x_start_xvfb LOG ARGS...   Xvfb with ARGS on a claimed number, its output to LOG; sets
#                              X_DISPLAY_NUM and X_PID once it is ready, else shows LOG, fails
x_start_xvfb() {
  local log=$1 ready i
  shift
  x_claim_display || return 1
  ready=$(mktemp "${TMPDIR:-/tmp}/tq-xvfb-XXXXXX") || return 1
  Xvfb ":$X_DISPLAY_NUM" -displayfd 9 -nolisten tcp "$@" 9>"$ready" >"$log" 2>&1 &
  X_PID=$!
  for ((i = 0; i < 600; i++)); do
    [ -s "$ready" ] && break
    kill -0 "$X_PID" 2>/dev/null || break
    sleep 0.05
  done
  if ! [ -s "$ready" ]; then
    rm -f "$ready"
    echo "Xvfb did not start:" >&2
    cat "$log" >&2
    kill "$X_PID" 2>/dev/null
    return 1
  fi
  rm -f "$ready"
}
