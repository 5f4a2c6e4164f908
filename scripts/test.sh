#!/usr/bin/env bash
# Checks the tracked C++ files' format first (a second or two); builds everything
# with AddressSanitizer and UndefinedBehaviorSanitizer, warnings as errors, and
# runs every test; then the feed task and the main loop under ThreadSanitizer,
# and each fuzz target for a short bounded time. Prints how long each stage took.
#
# The tests mostly wait on terminals, sockets and timers, leaving the cores
# idle: three run at a time per core, and while they run the ThreadSanitizer
# and fuzz trees build, and the fuzz targets run, at a low priority, which the
# tests' processes pre-empt. The ThreadSanitizer tests join them as soon as
# their tree is built; the flood test, which times key presses, runs once and
# alone at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh --tests
bash scripts/format_check.sh
stages=()
stage() {  # stage NAME COMMAND...: runs the command and notes its duration
  local name=$1 start=$SECONDS
  shift
  "$@"
  stages+=("$(printf '%-44s %4d s' "$name" $((SECONDS - start)))")
}
# in_background LOG COMMAND...: starts the command at a low priority in a
# process group of its own (ended with this script), its output into LOG. A new
# session is also a new scheduling group where the kernel groups by session
# (autogroup), and groups share the CPU evenly whatever their processes' nice
# values, so the group gets a low priority too: nice 10, about a tenth of the
# CPU while the tests keep both cores busy, so that a fuzz target's 10 s limit
# on one input still measures the input rather than the wait for a core.
background=()
in_background() {
  local log=$1
  shift
  setsid bash -c '{ echo 10 >/proc/self/autogroup; } 2>/dev/null; exec nice -n 19 "$@"' in_background "$@" \
    >"$log" 2>&1 &
  background+=($!)
}
end_background() {
  local pid
  for pid in "${background[@]}"; do kill -- "-$pid" 2>/dev/null || true; done
}
trap end_background EXIT
trap 'exit 1' INT TERM HUP
# finish PID LOG WHAT: waits for a background command; shows its output when it failed.
finish() {
  if ! wait "$1"; then
    tail -n 60 "$2"
    echo "$3 failed; its whole output is in $2"
    return 1
  fi
}

build=build/debug
# All three trees are configured first, at full priority: a configure step in
# the background would wait behind the tests for most of a minute.
bash scripts/debug_tree.sh
bash scripts/tsan_tree.sh
bash scripts/fuzz_tree.sh
stage "build (AddressSanitizer, UBSan)" bash scripts/build.sh "$build" "the programs and tests (AddressSanitizer, UBSan)"
mkdir -p build
in_background build/tsan-build.log bash scripts/tsan.sh --build-only
tsan_build=${background[-1]}
# Builds the fuzz targets, then runs each for 15 s: on a warm tree while the
# tests below still run. The runs are bounded by time, not by work, so they
# take a lower priority still (their group at nice 19), below the
# ThreadSanitizer build that the run waits for: they fill the time the tests
# and that build leave free rather than sharing the cores with the build.
in_background build/fuzz.log bash -c \
  'bash scripts/fuzz.sh --build-only && { { echo 19 >/proc/self/autogroup; } 2>/dev/null; bash scripts/fuzz.sh 15; }'
fuzzing=${background[-1]}
# The AddressSanitizer tests and, once its build is done, the ThreadSanitizer
# tests but the flood run side by side: both mostly wait. On a built tree that
# is at once; from scratch the build takes longer than the tests.
side_by_side=()  # when each part of it ended
tests_side_by_side() {
  local start=$SECONDS status=0
  # The flood test runs once, in the ThreadSanitizer tree, where it also looks
  # for races under that load.
  setsid ctest --test-dir "$build" --output-on-failure -j"$((3 * $(nproc)))" --label-exclude '^flood$' &
  local address_tests=$!
  background+=("$address_tests")
  finish "$tsan_build" build/tsan-build.log "The ThreadSanitizer build" || status=1
  side_by_side+=("$(printf '  %-42s %4d s' "ThreadSanitizer build done after" $((SECONDS - start)))")
  if ((status == 0)); then
    if bash scripts/tsan.sh --others >build/tsan-tests.log 2>&1; then
      side_by_side+=("$(printf '  %-42s %4d s' "ThreadSanitizer tests but the flood done after" $((SECONDS - start)))")
    else
      tail -n 60 build/tsan-tests.log
      echo "ThreadSanitizer tests failed; their whole output is in build/tsan-tests.log"
      status=1
    fi
  fi
  wait "$address_tests" || status=1
  side_by_side+=("$(printf '  %-42s %4d s' "AddressSanitizer tests done after" $((SECONDS - start)))")
  return $status
}
stage "tests (AddressSanitizer and ThreadSanitizer)" tests_side_by_side
stages+=("${side_by_side[@]}")
stage "the flood test (ThreadSanitizer), alone" bash scripts/tsan.sh --flood
stage "rest of the fuzz build and runs, 15 s each" finish "$fuzzing" build/fuzz.log "Fuzzing"
grep '^fuzz:' build/fuzz.log
echo
printf '%s\n' "${stages[@]}"
