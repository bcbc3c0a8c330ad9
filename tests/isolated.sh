#!/bin/sh
# Runs one test program in a network namespace of its own, where only loopback exists.
# Every test may then bind the link's UDP port 8080 and the simulated unit's loopback
# addresses without waiting for another test, so CTest runs them all in parallel.
#
#   isolated.sh <unshare options> -- program args...
opts=
while [ "$#" -gt 0 ] && [ "$1" != "--" ]; do
  opts="$opts $1"
  shift
done
shift
# shellcheck disable=SC2086 # the options are words of their own
exec unshare $opts -- sh -c 'ip link set lo up || exit 99; exec "$@"' isolated "$@"
