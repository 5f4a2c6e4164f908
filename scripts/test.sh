#!/usr/bin/env bash
# Checks the tracked C++ files' format first (a second or two); builds
# everything with AddressSanitizer and UndefinedBehaviorSanitizer, warnings as
# errors, and runs every test; then the feed task and the main loop under
# ThreadSanitizer, and each fuzz target for a short bounded time. Prints how long each stage took.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/format_check.sh
stages=()
stage() {  # stage NAME COMMAND...: runs the command and notes its duration
  local name=$1 start=$SECONDS
  shift
  "$@"
  stages+=("$(printf '%-34s %4d s' "$name" $((SECONDS - start)))")
}
build=build/debug
bash scripts/debug_tree.sh
stage "build (AddressSanitizer, UBSan)" bash scripts/build.sh "$build" "the programs and tests (AddressSanitizer, UBSan)"
stage "tests (AddressSanitizer, UBSan)" ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
stage "ThreadSanitizer: build and tests" bash scripts/tsan.sh
stage "fuzz targets: build and 15 s each" bash scripts/fuzz.sh 15
echo
printf '%s\n' "${stages[@]}"
