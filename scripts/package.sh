#!/usr/bin/env bash
# Builds the release programs and the Debian package, and checks it with lintian.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh --package
build=build/release
bash scripts/release.sh
(cd "$build" && cpack >/dev/null)
deb=$(ls "$build"/tickvane_*_*.deb)
lintian --fail-on error "$deb"
echo "$deb"
