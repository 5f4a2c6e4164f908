#!/usr/bin/env bash
# Builds targets in a configured tree: silent when everything is up to date,
# otherwise one line saying what is built, then ninja's progress.
#   bash scripts/build.sh BUILD_DIR WHAT [TARGET ...]
set -euo pipefail
build=$1 what=$2
shift 2
# A dry run lists the steps left to do without running any.
steps=$(ninja -C "$build" -n "$@" | grep -c '^\[' || true)
((steps == 0)) && exit 0
echo "Building $what ($steps steps; a first build takes several minutes)"
export NINJA_STATUS="[%f/%t %p] "
if [[ -t 1 ]]; then
  ninja -C "$build" -j"$(nproc)" "$@"  # one status line that ninja rewrites in place
else
  # Logs get a progress line every 10 % instead of every compiled file.
  ninja -C "$build" -j"$(nproc)" "$@" | awk -v total="$steps" '
    /^\[/ { n++; if (n * 10 >= (shown + 1) * total) { shown = int(n * 10 / total); print; fflush() } next }
    !/^ninja: (Entering|Leaving)/ { print; fflush() }'
fi
