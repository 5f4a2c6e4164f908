#!/usr/bin/env bash
# Builds targets in a configured tree: silent when everything is up to date,
# otherwise one line saying what is built, then ninja's progress.
#   bash scripts/build.sh BUILD_DIR WHAT [TARGET ...]
set -euo pipefail
build=$1 what=$2
shift 2
# A dry run lists the steps left to do without running any. (grep -c reads
# to the end: with grep -q, ninja could die of a closed pipe and fail the test.)
# The dry run always lists the check of the globbed folders and a re-run of
# CMake after it; neither is work of its own.
steps=$(ninja -C "$build" -n "$@" 2>&1 | grep '^\[' | grep -vcE 'Re-checking globbed directories|Re-running CMake' || true)
((steps > 0)) || exit 0
echo "Building $what (a first build takes several minutes)"
export NINJA_STATUS="[%f/%t %p] "
if [[ -t 1 ]]; then
  exec ninja -C "$build" -j"$(nproc)" "$@"  # one status line that ninja rewrites in place
fi
# Logs get a line at every tenth of the way instead of one per compiled file.
ninja -C "$build" -j"$(nproc)" "$@" 2>&1 | awk '
  match($0, /^\[[0-9]+\/[0-9]+ +[0-9]+%\]/) {
    split(substr($0, 2, RLENGTH - 2), f, /[\/ %]+/)
    if (f[2] != total) { total = f[2]; tenth = -1 }  # a new plan, e.g. after CMake re-ran
    if (int(f[3] / 10) > tenth) { tenth = int(f[3] / 10); print; fflush() }
    next
  }
  /^-- / || /^ninja: (Entering|Leaving|no work to do)/ { next }
  { print; fflush() }'
