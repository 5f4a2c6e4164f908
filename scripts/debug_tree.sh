#!/usr/bin/env bash
# Configures build/debug, the AddressSanitizer and UBSan tree the tests run in,
# with warnings as errors, when it is not configured so yet.
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ ! -f build/debug/build.ninja ]] || ! grep -qsx 'TICKVANE_WERROR:BOOL=ON' build/debug/CMakeCache.txt; then
  cmake -S . -B build/debug -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTICKVANE_SANITIZE=ON -DTICKVANE_WERROR=ON >/dev/null
fi
