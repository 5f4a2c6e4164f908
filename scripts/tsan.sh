#!/usr/bin/env bash
# Builds the programs and the tests that run the feed task and the main loop
# together with ThreadSanitizer, and runs those tests: every test of the feed
# task (it runs on its own thread while the test reads the state), and the
# end-to-end tests in which the real client's feed thread and main loop share
# the state under load (a live market with keys, a flood, server restarts).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
build=build/tsan
if [[ ! -f $build/build.ninja ]]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTICKVANE_TSAN=ON >/dev/null
fi
bash scripts/build.sh "$build" "the ThreadSanitizer tests" test_feed test_e2e
export TSAN_OPTIONS="halt_on_error=1 ${TSAN_OPTIONS:-}"
"$build/tests/test_feed" --gtest_brief=1
"$build/tests/test_e2e" --gtest_brief=1 --gtest_filter='DemoFeed.*:HostileFeed.Flood*:HostileFeed.ServerRestarts*'
