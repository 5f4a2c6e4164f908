#!/usr/bin/env bash
# Runs clang-tidy with the committed .clang-tidy over every source file of src/
# and tools/ (and the headers they include from there), as many at a time as
# there are cores; fails on any finding.
#   bash scripts/tidy.sh [FILE_REGEX]   (default: every file; e.g. 'src/model/')
# Its compilation database is a tree of its own configured for clang, since the
# test trees' g++ options are not all known to clang.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh --tests
build=build/tidy
# Configured on every run, so that files added since are in its database.
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTICKVANE_TESTS=OFF >/dev/null
set +e
run-clang-tidy -p "$build" -j "$(nproc)" -quiet "${1:-/(src|tools)/}" 2>&1 | grep --line-buffered -vE \
  '^(.*clang-tidy(-[0-9]+)? |[0-9]+ warnings? (and [0-9]+ errors? )?generated|Suppressed [0-9]+ warnings|Use -header-filter|Running clang-tidy|Enabled checks|\s*$)'
status=${PIPESTATUS[0]}
set -e
if ((status == 0)); then echo "clang-tidy: no findings"; else echo "clang-tidy: findings above (see .clang-tidy)"; fi
exit "$status"
