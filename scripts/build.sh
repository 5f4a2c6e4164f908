#!/usr/bin/env bash
# Builds targets in a configured tree: silent when everything is up to date,
# otherwise one line saying what is built, then its progress at every tenth.
#   bash scripts/build.sh BUILD_DIR WHAT [TARGET ...]
set -euo pipefail
build=$1 what=$2
shift 2
export NINJA_STATUS="[%f/%t %p] "
# CMake's own steps (its glob check on every run, a re-run after a change) are
# not work worth announcing; the first compile or link step is.
ninja -C "$build" -j"$(nproc)" "$@" 2>&1 | awk -v what="$what" '
  match($0, /^\[[0-9]+\/[0-9]+ +[0-9]+%\]/) {
    if ($0 ~ /Re-checking globbed directories|Re-running CMake/) next
    if (!announced) { print "Building " what " (a first build takes several minutes)"; announced = 1 }
    split(substr($0, 2, RLENGTH - 2), f, /[\/ %]+/)
    if (f[2] != total) { total = f[2]; tenth = -1 }  # a new plan, e.g. after CMake re-ran
    if (int(f[3] / 10) > tenth) { tenth = int(f[3] / 10); print; fflush() }
    next
  }
  /^-- / || /^ninja: (Entering|Leaving|no work to do)/ { next }
  { print; fflush() }'
