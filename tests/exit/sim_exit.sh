#!/bin/sh
# The simulated unit answers one identity query over UDP, then SIGTERM stops it: it must end
# with status 0 and its closing summary.
#
#   sim_exit.sh TQ40_SIM
set -u
SIM=$1
OUT=$(mktemp)
trap 'rm -f "$OUT"' EXIT
"$SIM" --no-serial --address 127.0.0.2 >"$OUT" 2>&1 &
pid=$!
waitfor() { # pattern
  i=0
  while [ $i -lt 400 ]; do
    grep -q -- "$1" "$OUT" && return 0
    kill -0 "$pid" 2>/dev/null || break
    i=$((i + 1))
    sleep 0.05
  done
  echo "no \"$1\" from tq40-sim:" >&2
  cat "$OUT" >&2
  return 1
}
waitfor "^tq40-sim ready" || { kill "$pid" 2>/dev/null; exit 1; }
# The identity query FF F7 with sequence number 1; the answer is FD 32 E2 01 ...
timeout 15 python3 - <<'PY' || { echo "tq40-sim did not answer" >&2; cat "$OUT" >&2; kill "$pid"; exit 1; }
import socket
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(("127.0.0.1", 0))
s.settimeout(10)
s.sendto(bytes.fromhex("ad2156 01 0200 fff7 f6"), ("127.0.0.2", 8080))
raise SystemExit(0 if s.recv(64).startswith(bytes.fromhex("fd32e201")) else 1)
PY
kill -TERM "$pid"
wait "$pid"
status=$?
waitfor "stopped: received 1" || exit 1
[ "$status" -eq 0 ] || { echo "tq40-sim exit status $status" >&2; cat "$OUT" >&2; exit 1; }
