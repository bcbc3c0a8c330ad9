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
