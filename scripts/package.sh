#!/usr/bin/env bash
# Builds the release programs and the Debian package, and checks it with lintian.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
dpkg-query -W -f='${Status}' lintian 2>/dev/null | grep -q 'ok installed' || {
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq && apt-get install -y -qq --no-install-recommends lintian >/dev/null
}
build=build/release
bash scripts/release.sh
(cd "$build" && cpack >/dev/null)
deb=$(ls "$build"/tickvane_*_*.deb)
lintian --fail-on error "$deb"
echo "$deb"
