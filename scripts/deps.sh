#!/usr/bin/env bash
# Installs the Debian packages that are missing; quiet when all are there.
#   bash scripts/deps.sh            what the release programs need to build (the demo)
#   bash scripts/deps.sh --package  that, and what making and checking the Debian package needs
#   bash scripts/deps.sh --tests    that, and what the tests, benchmarks and checks need
set -euo pipefail
packages=(
  g++ cmake ninja-build pkg-config
  libboost1.81-dev libboost-json1.81-dev libboost-url1.81-dev
  libssl-dev libicu-dev
)
case ${1:-} in
  '') ;;
  --package) packages+=(dpkg-dev file lintian) ;;
  --tests)
    packages+=(
      ccache openssl
      libgtest-dev libgmock-dev libbenchmark-dev libvterm-dev libsimdjson-dev
      dpkg-dev file man-db iproute2
      clang libclang-rt-14-dev lld clang-format clang-tidy
    )
    ;;
  *)
    echo "usage: bash scripts/deps.sh [--package | --tests]" >&2
    exit 2
    ;;
esac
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
