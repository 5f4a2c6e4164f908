#!/usr/bin/env bash
# Builds the release programs, starts the demo scanner feed on 127.0.0.1:30106
# and runs the client against it; the feed stops when the client ends, also
# when the client fails.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
build=build/release
bash scripts/release.sh tickvane tickvane-feed

feed_log=$(mktemp)
"$build/tickvane-feed" serve --listen 127.0.0.1:30106 >"$feed_log" 2>&1 &
feed=$!
trap 'kill "$feed" 2>/dev/null || true; wait "$feed" 2>/dev/null || true; rm -f "$feed_log"' EXIT

# Start the client once the feed listens, so its first attempt connects rather
# than waiting out a reconnection delay.
for _ in $(seq 100); do
  grep -q '^listening on ' "$feed_log" && break
  if ! kill -0 "$feed" 2>/dev/null; then
    echo "demo: the feed server did not start:" >&2
    cat "$feed_log" >&2
    exit 1
  fi
  sleep 0.1
done
"$build/tickvane" --url ws://127.0.0.1:30106/ws "$@"
