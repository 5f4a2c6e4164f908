#!/usr/bin/env bash
# Builds the programs and the tests that run the feed task and the main loop
# together with ThreadSanitizer, and runs those tests.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
build=build/tsan
if [[ ! -f $build/build.ninja ]]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTICKVANE_TSAN=ON >/dev/null
fi
cmake --build "$build" --target test_feed test_e2e -- --quiet -j"$(nproc)"
export TSAN_OPTIONS="halt_on_error=1 ${TSAN_OPTIONS:-}"
for program in test_feed test_e2e; do
  "$build/tests/$program" --gtest_brief=1
done
