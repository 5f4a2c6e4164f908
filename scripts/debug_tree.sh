#!/usr/bin/env bash
# Configures build/debug, the AddressSanitizer and UBSan tree the tests run in,
# when it is not configured yet.
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ ! -f build/debug/build.ninja ]]; then
  cmake -S . -B build/debug -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTICKVANE_SANITIZE=ON >/dev/null
fi
