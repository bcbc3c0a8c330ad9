#!/bin/bash
# Installs what is missing, builds everything (normal and sanitizer builds, the fuzzers)
# and runs every test inside a private network namespace, where only loopback exists.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
JOBS=$(nproc)
bash scripts/deps.sh
bash scripts/format-check.sh

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTQ_WERROR=ON
cmake --build build -j"$JOBS"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DTQ_WERROR=ON -DTQ_SANITIZE=ON
cmake --build build-asan -j"$JOBS"
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DTQ_WERROR=ON -DTQ_FUZZ=ON
cmake --build build-fuzz -j"$JOBS" --target fuzzers

# Every test runs with no network but loopback.
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo
$SUDO unshare -n bash -c '
  set -euo pipefail
  ip link set lo up
  export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  echo "== tests"
  ctest --test-dir "'"$ROOT"'/build" --output-on-failure -j"'"$JOBS"'"
  echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer"
  ctest --test-dir "'"$ROOT"'/build-asan" --output-on-failure -j"'"$JOBS"'"
  echo "== fuzzers (short runs)"
  ctest --test-dir "'"$ROOT"'/build-fuzz" --output-on-failure -L fuzz -j3
'
