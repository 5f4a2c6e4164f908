#!/usr/bin/env bash
# Builds the benchmarks in a Release tree and runs every one of them. Each
# program measures our code beside its limit in the same run (simdjson for
# decoding, a bare pass over the rows for the row query and the frame, one
# move per row for applying, the changed cells for bytes per frame), so read
# the ratios rather than the absolute times, which depend on the machine.
#
#   bash scripts/bench.sh [--min-time SECONDS] [--build DIR] [--filter REGEX] [--repetitions N]
#
# --repetitions N runs each benchmark N times in random interleaving, so that a
# figure and its limit share the machine's moods; read the fastest of each.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/release"
min_time=0.1
filter=""
repetitions=""
while [[ $# -gt 0 ]]; do
    case "$1" in
        --min-time) min_time=$2; shift 2 ;;
        --build) build=$2; shift 2 ;;
        --filter) filter=$2; shift 2 ;;
        --repetitions) repetitions=$2; shift 2 ;;
        -h|--help) sed -n '2,11p' "$0"; exit 0 ;;
        *) echo "unknown argument: $1" >&2; exit 2 ;;
    esac
done

programs=()
for source in "$root"/bench/*.cpp; do
    stem=$(basename "$source" .cpp)
    programs+=("bench_${stem%_bench}")
done
bash "$root/scripts/deps.sh" --tests
bash "$root/scripts/release.sh" --build "$build" --bench "${programs[@]}"

# The limit each program is read against.
declare -A limits=(
    [bench_decode]="BM_reference_simdjson_*: our decode should reach at least its MB/s"
    [bench_get_rows]="BM_BarePass at the same row count: one visit of every row"
    [bench_frame]="BM_BarePass at the same row count; targets: BM_Frame/100000/50 within 1.5x and BM_FrameAfterUpdate/rows:100000/cold:1 within 2x BM_BarePass/100000"
    [bench_frame_bytes]="limit_bytes: the changed cells plus \"\\x1b[0m\" and \"\\x1b[?25l\"; x_limit is bytes/limit"
    [bench_apply]="BM_reference_MoveRows at the same row count: each row moved once"
    [bench_mutex_hold]="longest_wait_ms beside the 100 ms between frames"
)
for program in "${programs[@]}"; do
    echo
    echo "== $program  (limit: ${limits[$program]:-see the comment at the top of its source})"
    args=(--benchmark_min_time="$min_time")
    [[ -n "$filter" ]] && args+=(--benchmark_filter="$filter")
    [[ -n "$repetitions" ]] && args+=(--benchmark_enable_random_interleaving=true
        --benchmark_repetitions="$repetitions")
    "$build/bench/$program" "${args[@]}" 2>&1 | grep -v -e '^\*\*\*WARNING' -e '^Run on' -e '^CPU Caches' \
        -e '^  L[123]' -e '^Load Average' -e "^[0-9-]*T[0-9:+-]*$"
done
