#!/usr/bin/env bash
# Configures the release tree with the one set of options every script uses,
# then builds the named targets (everything the install needs when none).
#   bash scripts/release.sh [--build DIR] [TARGET ...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/release
if [[ ${1:-} == --build ]]; then
  build=$2
  shift 2
fi
# Benchmarks are configured here but built only when named (they are not part of "all").
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTICKVANE_TESTS=OFF -DTICKVANE_BENCH=ON >/dev/null
bash "$root/scripts/build.sh" "$build" "the release programs" "$@"
