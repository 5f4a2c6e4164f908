#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need; quiet when all are there.
set -euo pipefail
packages=(
  g++ cmake ninja-build pkg-config ccache openssl
  libboost1.81-dev libboost-json1.81-dev libboost-url1.81-dev
  libssl-dev libicu-dev
  libgtest-dev libgmock-dev libbenchmark-dev libvterm-dev libsimdjson-dev
  dpkg-dev file man-db iproute2
  clang libclang-rt-14-dev lld clang-format clang-tidy
)
# One query for all of them: the scripts that run in the background at a low
# priority ask too, and every process they start waits for a core.
declare -A installed=()
while read -r name status; do
  [[ $status == *' ok installed' ]] && installed[$name]=1
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null || true)
missing=()
for p in "${packages[@]}"; do
  [[ -n ${installed[$p]:-} ]] || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
