#!/usr/bin/env bash
# Configures the release tree with the one set of options every script uses,
# then builds the named targets (everything the install needs when none).
#   bash scripts/release.sh [--build DIR] [--bench] [TARGET ...]
# --bench also configures the benchmarks, whose libraries only
# `bash scripts/deps.sh --tests` installs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/release
if [[ ${1:-} == --build ]]; then
  build=$2
  shift 2
fi
options=()
if [[ ${1:-} == --bench ]]; then
  # Built only when named: they are not part of "all".
  options+=(-DTICKVANE_BENCH=ON)
  shift
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTICKVANE_TESTS=OFF "${options[@]}" >/dev/null
bash "$root/scripts/build.sh" "$build" "the release programs" "$@"
