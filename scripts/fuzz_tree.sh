#!/usr/bin/env bash
# Configures build/fuzz, the fuzz targets' tree (clang, libFuzzer), with
# warnings as errors, when it is not configured so yet.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/fuzz
if [[ ! -f $build/build.ninja ]] || ! grep -qsx 'TICKVANE_WERROR:BOOL=ON' "$build/CMakeCache.txt"; then
  CC=clang CXX=clang++ cmake -S fuzz -B "$build" -G Ninja -DTICKVANE_WERROR=ON >/dev/null
fi
