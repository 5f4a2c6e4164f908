#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time.
#   bash scripts/fuzz.sh [SECONDS_EACH | --build-only]   (default 60 s each)
# Findings are written to build/fuzz/findings/<target>/ and fail the run.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
bash scripts/deps.sh --tests
build=build/fuzz
bash scripts/fuzz_tree.sh
bash scripts/build.sh "$build" "the fuzz targets"
if [[ $seconds == --build-only ]]; then exit 0; fi
# fuzz_one TARGET: runs one target for the time given; fails if it found a fault.
fuzz_one() {
  local target=$1 name=${1%_fuzz}
  local work=$build/corpus/$name findings=$build/findings/$name
  mkdir -p "$work" "$findings"
  # The run's own corpus grows in build/; the committed seeds stay as they are.
  local status=0
  if ! "$build/$target" -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$findings/" -print_final_stats=1 "$work" "fuzz/corpus/$name" \
      >"$build/$name.log" 2>&1; then
    echo "fuzz: $target found a fault; see $build/$name.log and $findings/"
    tail -n 40 "$build/$name.log"
    status=1
  fi
  local runs
  runs=$(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$build/$name.log" | grep -o '[0-9]*$' || echo '?')
  echo "fuzz: $target ran $runs inputs in ${seconds}s"
  return $status
}

# Each target is single-threaded: as many run at once as there are cores.
jobs=$(nproc)
status=0 running=0
for target in decode_fuzz command_line_fuzz input_fuzz; do
  if (( running >= jobs )); then
    wait -n || status=1
    running=$((running - 1))
  fi
  fuzz_one "$target" &
  running=$((running + 1))
done
while (( running > 0 )); do
  wait -n || status=1
  running=$((running - 1))
done
exit $status
