#!/usr/bin/env bash
# Configures build/tsan, the ThreadSanitizer tree, with warnings as errors,
# when it is not configured so yet. Its tests start the companion tool of the
# AddressSanitizer tree (build/debug) as their server: the tool's threads are
# not under examination there.
set -euo pipefail
cd "$(dirname "$0")/.."
feed=$PWD/build/debug/tickvane-feed
build=build/tsan
if ! grep -qsx "TICKVANE_TEST_FEED_BINARY:FILEPATH=$feed" "$build/CMakeCache.txt" ||
  ! grep -qsx 'TICKVANE_WERROR:BOOL=ON' "$build/CMakeCache.txt"; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTICKVANE_TSAN=ON -DTICKVANE_WERROR=ON \
    -DTICKVANE_TEST_FEED_BINARY="$feed" >/dev/null
fi
