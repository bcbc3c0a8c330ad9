#!/bin/bash
# Installs what is missing, builds everything (normal and sanitizer builds, the fuzzers)
# and runs every test inside a private network namespace, where only loopback exists.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
JOBS=$(nproc)
bash scripts/deps.sh
bash scripts/format-check.sh

# Line tables only (-g1): backtraces and sanitizer reports keep file and line, and the
# builds take less time.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTQ_WERROR=ON \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
cmake --build build -j"$JOBS"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DTQ_WERROR=ON -DTQ_SANITIZE=ON \
  -DCMAKE_CXX_FLAGS_DEBUG=-g1
cmake --build build-asan -j"$JOBS"
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DTQ_WERROR=ON -DTQ_FUZZ=ON "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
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
