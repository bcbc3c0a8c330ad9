#!/bin/sh
# Runs one test program with a home of its own: its settings, the file dialogs' history
# (QtProject.conf), caches and temporary files go to a fresh folder that is removed after it,
# never to the home of the user who runs the tests.
#
#   ownhome.sh program args...
home=$(mktemp -d "${TMPDIR:-/tmp}/tq-test-home-XXXXXX") || exit 98
mkdir -p "$home/config" "$home/data" "$home/cache" "$home/tmp"
mkdir -m 700 "$home/run"
HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache \
  XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$home/run} TMPDIR=$home/tmp "$@"
rc=$?
rm -rf "$home"
exit $rc
