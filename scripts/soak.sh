#!/usr/bin/env bash
# Soak run: the client in a 120x40 pseudo-terminal against the demo feed with
# 10,000 symbols, its resident memory (VmRSS) sampled at a fixed interval into
# a file; prints the series and its minimum and maximum at the end.
#
#   scripts/soak.sh [--duration SECONDS] [--interval SECONDS] [--warmup SECONDS]
#                   [--symbols N] [--out FILE] [--build DIR]
#
# Defaults: one hour, a sample every 60 s after 30 s of warm-up (the first
# snapshot and the maps growing to their working size), 10000 symbols,
# soak-rss.txt, the release build in build/release (built when missing). Fails when the client
# or the feed ends early, or when the client does not quit cleanly at the end.
set -euo pipefail
cd "$(dirname "$0")/.."

duration=3600
interval=60
warmup=30
symbols=10000
out=soak-rss.txt
build=build/release
while [[ $# -gt 0 ]]; do
  case $1 in
    --duration) duration=$2; shift 2 ;;
    --interval) interval=$2; shift 2 ;;
    --warmup) warmup=$2; shift 2 ;;
    --symbols) symbols=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    -h|--help) sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "soak: unknown option $1" >&2; exit 2 ;;
  esac
done

bash scripts/release.sh --build "$build" tickvane tickvane-feed

work=$(mktemp -d)
feed=""
session=""
cleanup() {
  [[ -n $session ]] && kill "$session" 2>/dev/null || true
  [[ -n $feed ]] && kill "$feed" 2>/dev/null || true
  wait 2>/dev/null || true
  exec 3>&- 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

"$build/tickvane-feed" serve --symbols "$symbols" --listen 127.0.0.1:0 >"$work/feed.log" 2>&1 &
feed=$!
port=""
for _ in $(seq 200); do
  port=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$work/feed.log")
  [[ -n $port ]] && break
  kill -0 "$feed" 2>/dev/null || { echo "soak: the feed did not start:" >&2; cat "$work/feed.log" >&2; exit 1; }
  sleep 0.1
done
[[ -n $port ]] || { echo "soak: the feed did not report its port" >&2; exit 1; }

# The keyboard is a FIFO kept open here, so the client never sees its input
# end and can be sent "q" at the end. The screen output is thrown away.
mkfifo "$work/keys"
client_binary=$(realpath "$build/tickvane")
script -qefc "stty cols 120 rows 40; exec '$client_binary' --url ws://127.0.0.1:$port/ws" /dev/null \
  <"$work/keys" >/dev/null 2>"$work/client.err" &
session=$!
exec 3>"$work/keys"

client=""
for _ in $(seq 100); do
  for pid in $(pgrep -P "$session" || true); do
    [[ $(cat "/proc/$pid/comm" 2>/dev/null) == tickvane ]] && client=$pid
  done
  [[ -n $client ]] && break
  sleep 0.1
done
[[ -n $client ]] || { echo "soak: the client did not start" >&2; cat "$work/client.err" >&2; exit 1; }

rss_kib() { sed -n 's/^VmRSS:[[:space:]]*\([0-9]*\) kB$/\1/p' "/proc/$1/status" 2>/dev/null; }

echo "soak: client $client against $symbols symbols on port $port for ${duration}s after ${warmup}s, a sample every ${interval}s into $out"
echo "# seconds rss_kib" >"$out"
sleep "$warmup"
start=$(date +%s)
elapsed=0
while :; do
  kill -0 "$feed" 2>/dev/null || { echo "soak: the feed ended at ${elapsed}s" >&2; exit 1; }
  rss=$(rss_kib "$client")
  [[ -n $rss ]] || { echo "soak: the client ended at ${elapsed}s" >&2; cat "$work/client.err" >&2; exit 1; }
  echo "$elapsed $rss" | tee -a "$out"
  ((elapsed >= duration)) && break
  next=$((elapsed + interval))
  ((next > duration)) && next=$duration
  sleep $((start + next - $(date +%s)))
  elapsed=$(($(date +%s) - start))
done

printf q >&3
status=0
wait "$session" || status=$?
session=""
((status == 0)) || { echo "soak: the client ended with status $status" >&2; cat "$work/client.err" >&2; exit 1; }

awk '!/^#/ {
       if (n == 0 || $2 < min) min = $2
       if (n == 0 || $2 > max) max = $2
       if (n == 0) first = $2
       last = $2; n++
     }
     END {
       printf "samples %d  min %d KiB  max %d KiB  first %d KiB  last %d KiB  spread %.1f%%\n",
              n, min, max, first, last, (max - min) * 100.0 / min
     }' "$out"
