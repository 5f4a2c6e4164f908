#!/usr/bin/env bash
# Builds the release programs, starts the demo scanner feed on 127.0.0.1:30106
# and runs the client against it; the feed stops when the client ends.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
build=build/release
if [[ ! -f $build/build.ninja ]]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTICKVANE_TESTS=OFF >/dev/null
fi
cmake --build "$build" -- --quiet -j"$(nproc)"

"$build/tickvane-feed" serve --listen 127.0.0.1:30106 >/dev/null 2>&1 &
feed=$!
trap 'kill "$feed" 2>/dev/null || true; wait "$feed" 2>/dev/null || true' EXIT
"$build/tickvane" --url ws://127.0.0.1:30106/ws "$@"
