#!/usr/bin/env bash
# Whole-process cost of the client against the demo feed, beside a client that
# only receives the same WebSocket stream and discards it (the cost of
# receiving). Public tools only: procfs for CPU time and peak memory, `script`
# (util-linux) for a 120 x 40 pseudo-terminal whose output is counted.
#
#   bash scripts/measure.sh [--seconds N] [--symbols "10000 100000"] [--build DIR]
#
# For each market size it starts `tickvane-feed serve --interval 100` (ten
# updates a second), runs `tickvane` and `tickvane-feed receive` against it at
# the same time for N seconds (default 30), then reports for each process its
# CPU share of one core ((utime+stime) over its wall time, from
# /proc/PID/stat), its peak resident memory (VmHWM) and, for the client, the
# bytes it wrote to the terminal.
set -euo pipefail

seconds=30
symbol_counts="10000 100000"
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/release"
while [[ $# -gt 0 ]]; do
    case "$1" in
        --seconds) seconds=$2; shift 2 ;;
        --symbols) symbol_counts=$2; shift 2 ;;
        --build) build=$2; shift 2 ;;
        -h|--help) sed -n '2,14p' "$0"; exit 0 ;;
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

ticks=$(getconf CLK_TCK)
page_kb=$(( $(getconf PAGESIZE) / 1024 ))

# CPU seconds used so far and seconds alive, from /proc/PID/stat (the command
# name is in parentheses and may hold spaces, so fields count from its end).
cpu_and_wall() {
    local stat rest uptime
    stat=$(cat "/proc/$1/stat")
    rest=${stat##*) }
    read -r -a f <<<"$rest"
    # f[0] is field 3 (state): utime is field 14, stime 15, starttime 22.
    uptime=$(cut -d' ' -f1 /proc/uptime)
    awk -v u="${f[11]}" -v s="${f[12]}" -v start="${f[19]}" -v up="$uptime" -v hz="$ticks" \
        'BEGIN { printf "%.3f %.3f\n", (u + s) / hz, up - start / hz }'
}

peak_kb() { awk '/^VmHWM:/ { print $2 }' "/proc/$1/status"; }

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

printf '%-8s %-13s %9s %10s %12s %14s\n' symbols process "cpu %" "peak MB" "term bytes" "ws messages"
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
    (sleep $((seconds + 30)) | script -q -e -O /dev/null \
        -c "stty cols 120 rows 40; exec '$build/tickvane' --url '$url'" >"$work/term.out") &
    wrapper=$!
    pids+=("$wrapper")
    "$build/tickvane-feed" receive "$url" >"$work/receive.out" 2>"$work/receive.err" &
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

    sleep "$seconds"
    read -r client_cpu client_wall < <(cpu_and_wall "$client")
    client_peak=$(peak_kb "$client")
    read -r recv_cpu recv_wall < <(cpu_and_wall "$receiver")
    recv_peak=$(peak_kb "$receiver")

    kill -TERM "$client" "$receiver"
    wait "$receiver" || true
    wait "$wrapper" 2>/dev/null || true
    kill "$server" && wait "$server" 2>/dev/null || true

    term_bytes=$(stat -c %s "$work/term.out")
    received=$(cat "$work/receive.out")
    awk -v n="$symbols" -v cc="$client_cpu" -v cw="$client_wall" -v cp="$client_peak" -v tb="$term_bytes" \
        -v rc="$recv_cpu" -v rw="$recv_wall" -v rp="$recv_peak" -v rm="$received" 'BEGIN {
        split(rm, r, " ")
        printf "%-8s %-13s %9.2f %10.1f %12d %14s\n", n, "tickvane", 100 * cc / cw, cp / 1024, tb, "-"
        printf "%-8s %-13s %9.2f %10.1f %12s %14s\n", n, "receive-only", 100 * rc / rw, rp / 1024, "-", r[2] " (" int(r[4] / 1048576) " MB)"
        if (rc > 0) printf "%-8s %-13s %9.2fx\n", n, "ratio", cc / rc
    }'
done
echo "cpu %: share of one core over the process's life (${seconds} s); peak: VmHWM"
