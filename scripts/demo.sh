#!/usr/bin/env bash
# Builds the release programs and runs the client.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
build=build/release
if [[ ! -f $build/build.ninja ]]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTICKVANE_TESTS=OFF >/dev/null
fi
cmake --build "$build" -- --quiet -j"$(nproc)"
exec "$build/tickvane" "$@"
