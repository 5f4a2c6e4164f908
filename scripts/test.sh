#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
build=build/debug
if [[ ! -f $build/build.ninja ]]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTICKVANE_SANITIZE=ON >/dev/null
fi
cmake --build "$build" -- --quiet -j"$(nproc)"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
# The feed task and the main loop together under ThreadSanitizer, then each
# fuzz target for a short bounded time under AddressSanitizer and UBSan.
bash scripts/tsan.sh
bash scripts/fuzz.sh 15
