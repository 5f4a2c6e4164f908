#!/usr/bin/env bash
# Builds the programs and the tests that run the feed task and the main loop
# together with ThreadSanitizer, and runs those tests: the tests of the feed
# task (it runs on its own thread while the test reads the state), and the
# end-to-end tests in which the real client's feed thread and main loop share
# the state under load (a live market with keys, a flood, server restarts).
# The end-to-end tests drive this tree's clients, but are the AddressSanitizer
# tree's program: their own code only reads terminals and starts servers.
#   bash scripts/tsan.sh [--build-only | --flood | --others]
# --flood runs only the flood test, --others every test but the flood.
set -euo pipefail
cd "$(dirname "$0")/.."
part=${1:-all}
case $part in
  all | --build-only | --flood | --others) ;;
  *) echo "usage: bash scripts/tsan.sh [--build-only | --flood | --others]" >&2; exit 2 ;;
esac
bash scripts/deps.sh --tests
# The servers these tests start are the companion tool of the AddressSanitizer
# tree: the tool's threads are not under examination here.
bash scripts/debug_tree.sh
bash scripts/build.sh build/debug "the companion tool and the end-to-end tests (AddressSanitizer, UBSan)" \
  tickvane-feed test_e2e
bash scripts/tsan_tree.sh
build=build/tsan
bash scripts/build.sh "$build" "the ThreadSanitizer tests" test_feed tickvane tickvane-test-waits
if [[ $part == --build-only ]]; then exit 0; fi
export TSAN_OPTIONS="halt_on_error=1 ${TSAN_OPTIONS:-}"
export TICKVANE_TEST_TSAN_CLIENTS=$PWD/$build
e2e=build/debug/tests/test_e2e
# The flood test times key presses, so it runs alone. The rest mostly wait on
# sockets and timers: the feed tests run in three shards side by side, the
# end-to-end tests beside them. The size-limit tests stay with the
# AddressSanitizer tree: their 64 MiB messages take the same road through the
# feed task as the other large messages here (read and decoded as they arrive,
# handed over under the state's lock), and cost more than all the other
# tests here together under ThreadSanitizer.
if [[ $part == all || $part == --flood ]]; then
  "$e2e" --gtest_brief=1 --gtest_filter='HostileFeed.Flood*'
fi
if [[ $part == all || $part == --others ]]; then
  runs=()
  trap 'kill "${runs[@]}" 2>/dev/null || true' EXIT
  shards=3
  for ((shard = 0; shard < shards; shard++)); do
    GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$shard \
      "$build/tests/test_feed" --gtest_brief=1 --gtest_filter='-SizeLimits.*' &
    runs+=($!)
  done
  "$e2e" --gtest_brief=1 --gtest_filter='DemoFeed.*:HostileFeed.ServerRestarts*' &
  runs+=($!)
  status=0
  for run in "${runs[@]}"; do wait "$run" || status=1; done
  exit $status
fi
