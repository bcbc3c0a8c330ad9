#!/bin/bash
# The format gate: every C++ source of the project as clang-format lays it out by the committed
# .clang-format. Names each file that is off (with the first lines that differ) and fails.
#
#   scripts/format-check.sh          check
#   scripts/format-check.sh --fix    rewrite the files that are off
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files -co --exclude-standard -- '*.cpp' '*.h' | sort -u |
  while read -r f; do [ -f "$f" ] && echo "$f"; done)
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
# One run over all files; each complaint starts with the file's name.
mapfile -t off < <(clang-format --dry-run --Werror "${files[@]}" 2>&1 |
  sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error:.*/\1/p' | sort -u)
if ((${#off[@]})); then
  for f in "${off[@]}"; do
    echo "format: $f is not laid out as .clang-format says:" >&2
    diff -u "$f" <(clang-format "$f") | sed -n '3,14p' >&2 || true
  done
  echo "format: ${#off[@]} file(s) off; scripts/format-check.sh --fix rewrites them" >&2
  exit 1
fi
echo "format: ${#files[@]} files as .clang-format says"
