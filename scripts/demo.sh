#!/usr/bin/env bash
# Builds the release programs, starts the demo scanner feed on 127.0.0.1:30106
# (on a free port when another program has that one) and runs the client
# against it; the feed stops when the client ends, also when the client fails.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
build=build/release
bash scripts/release.sh tickvane tickvane-feed

feed_log=$(mktemp)
feed=
trap 'if [[ -n $feed ]]; then kill "$feed" 2>/dev/null || true; wait "$feed" 2>/dev/null || true; fi; rm -f "$feed_log"' EXIT

# start_feed PORT: starts the feed and waits until it listens; sets `address`
# to where it listens, or leaves it empty when the feed ended first (its
# reason in the log).
address=
start_feed() {
  "$build/tickvane-feed" serve --listen "127.0.0.1:$1" >"$feed_log" 2>&1 &
  feed=$!
  # Start the client once the feed listens, so its first attempt connects
  # rather than waiting out a reconnection delay.
  for _ in $(seq 100); do
    address=$(sed -n 's/^listening on //p' "$feed_log")
    [[ -z $address ]] || return 0
    kill -0 "$feed" 2>/dev/null || return 0
    sleep 0.1
  done
}

start_feed 30106
if [[ -z $address ]] && grep -q 'another program has this port' "$feed_log"; then
  start_feed 0
  [[ -z $address ]] || echo "demo: port 30106 is taken; the demo feed listens on $address instead"
fi
if [[ -z $address ]]; then
  echo "demo: the feed server did not start:" >&2
  cat "$feed_log" >&2
  exit 1
fi
"$build/tickvane" --url "ws://$address/ws" "$@"
