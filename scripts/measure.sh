#!/usr/bin/env bash
# Whole-process cost of the client against the demo feed, beside a headless
# client on the same stream: `tickvane-feed receive --apply`, which decodes
# every message with the client's decoder and applies it to a state record
# through the client's own feed functions, on the client's runtime, and draws
# nothing. Public tools only: procfs for CPU time and peak memory, `script`
# (util-linux) for a 120 x 40 pseudo-terminal whose output is counted.
#
#   bash scripts/measure.sh [--seconds N] [--warm-up N] [--symbols "10000 100000"] [--build DIR]
#
# For each market size it starts `tickvane-feed serve --interval 100` (ten
# updates a second, a full snapshot every 60 s), starts `tickvane` and the
# reference against it at the same time, lets both take the first snapshot
# (--warm-up, default 5 s), then measures both over the same window of N
# seconds (default 60): CPU share of one core from the run time the scheduler
# counts for every thread (/proc/PID/task/*/schedstat, in nanoseconds, so the
# 10 ms clock tick does not decide a ratio) with the client's main thread
# (frames and keys) apart, peak resident memory (VmHWM) and, for the client,
# the bytes it wrote to the terminal in the window.
set -euo pipefail

seconds=60
warm_up=5
symbol_counts="10000 100000"
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/release"
while [[ $# -gt 0 ]]; do
    case "$1" in
        --seconds) seconds=$2; shift 2 ;;
        --warm-up) warm_up=$2; shift 2 ;;
        --symbols) symbol_counts=$2; shift 2 ;;
        --build) build=$2; shift 2 ;;
        -h|--help) sed -n '2,20p' "$0"; exit 0 ;;
        *) echo "unknown argument: $1" >&2; exit 2 ;;
    esac
done

bash "$root/scripts/release.sh" --build "$build" tickvane tickvane-feed

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# Nanoseconds every live thread of a process has run so far.
cpu_ns() {
    cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ sum += $1 } END { printf "%d\n", sum }'
}
# Nanoseconds the main thread alone has run (the client's frames and keys).
main_ns() { cut -d' ' -f1 /proc/"$1"/schedstat; }
now_ns() { date +%s%N; }

peak_kb() { awk '/^VmHWM:/ { print $2 }' "/proc/$1/status"; }
rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }

# The first child of a process (script runs the client under a shell that execs it).
child_of() {
    local pid=$1 children=""
    for _ in $(seq 100); do
        children=$(cat /proc/"$pid"/task/*/children 2>/dev/null || true)
        [[ -n "$children" ]] && break
        sleep 0.05
    done
    echo "$children" | awk '{ print $1 }'
}

printf '%-8s %-13s %9s %10s %8s %12s %22s\n' symbols process "cpu %" "peak MB" "end MB" "term bytes" \
    "ws messages / rows"
for symbols in $symbol_counts; do
    "$build/tickvane-feed" serve --listen 127.0.0.1:0 --symbols "$symbols" --interval 100 --seed 1 \
        >"$work/serve.out" 2>"$work/serve.err" &
    server=$!
    pids+=("$server")
    for _ in $(seq 200); do
        grep -q '^listening on ' "$work/serve.out" 2>/dev/null && break
        sleep 0.05
    done
    address=$(sed -n 's/^listening on //p' "$work/serve.out" | head -1)
    [[ -n "$address" ]] || { echo "server did not start: $(cat "$work/serve.err")" >&2; exit 1; }
    url="ws://$address/ws"

    # The client in a 120 x 40 pseudo-terminal; its stdin stays open and silent.
    (sleep $((warm_up + seconds + 30)) | script -q -e -O /dev/null \
        -c "stty cols 120 rows 40; exec '$build/tickvane' --url '$url'" >"$work/term.out") &
    wrapper=$!
    pids+=("$wrapper")
    "$build/tickvane-feed" receive --apply "$url" >"$work/receive.out" 2>"$work/receive.err" &
    receiver=$!
    pids+=("$receiver")

    script_pid=$(child_of "$wrapper")  # the subshell's child is `sleep` or `script`
    for candidate in $(cat /proc/"$wrapper"/task/*/children); do
        [[ $(cat /proc/"$candidate"/comm) == script ]] && script_pid=$candidate
    done
    client=$(child_of "$script_pid")
    for _ in $(seq 100); do
        [[ $(cat /proc/"$client"/comm 2>/dev/null) == tickvane ]] && break
        sleep 0.05
    done

    sleep "$warm_up"
    start=$(now_ns)
    client_start=$(cpu_ns "$client")
    main_start=$(main_ns "$client")
    recv_start=$(cpu_ns "$receiver")
    term_start=$(stat -c %s "$work/term.out")
    sleep "$seconds"
    client_end=$(cpu_ns "$client")
    main_end=$(main_ns "$client")
    recv_end=$(cpu_ns "$receiver")
    end=$(now_ns)
    term_end=$(stat -c %s "$work/term.out")
    client_peak=$(peak_kb "$client")
    recv_peak=$(peak_kb "$receiver")
    client_rss=$(rss_kb "$client")
    recv_rss=$(rss_kb "$receiver")

    kill -TERM "$client" "$receiver"
    wait "$receiver" || true
    wait "$wrapper" 2>/dev/null || true
    kill "$server" && wait "$server" 2>/dev/null || true

    received=$(cat "$work/receive.out")
    awk -v n="$symbols" -v wall=$((end - start)) -v cc=$((client_end - client_start)) -v cm=$((main_end - main_start)) \
        -v cp="$client_peak" -v cr="$client_rss" -v rr="$recv_rss" \
        -v tb=$((term_end - term_start)) -v rc=$((recv_end - recv_start)) -v rp="$recv_peak" -v rm="$received" 'BEGIN {
        split(rm, r, " ")
        printf "%-8s %-13s %9.3f %10.1f %8.1f %12d %22s\n", n, "tickvane", 100 * cc / wall, cp / 1024, cr / 1024, \
            tb, "-"
        printf "%-8s %-13s %9.3f\n", n, "  main thread", 100 * cm / wall
        printf "%-8s %-13s %9.3f %10.1f %8.1f %12s %22s\n", n, "receive-apply", 100 * rc / wall, rp / 1024, \
            rr / 1024, "-", \
            r[2] " (" int(r[4] / 1048576) " MB) / " r[6]
        if (rc > 0 && rp > 0) printf "%-8s %-13s %9.2fx %9.2fx\n", n, "ratio", cc / rc, cp / rp
    }'
done
echo "cpu %: share of one core over the same ${seconds} s window (main thread: the client's frames and"
echo "keys; the rest of its CPU is the feed on the runtime's threads); peak: VmHWM over the whole run;"
echo "end: VmRSS at the end of the window"
