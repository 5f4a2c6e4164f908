#!/usr/bin/env bash
# Builds the Debian package from a build tree, unpacks it into a scratch root
# and checks that the programs run and the manual pages read from there.
#   bash tests/package/install_test.sh BUILD_DIR VERSION
set -euo pipefail
build=$1 version=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cpack --config "$build/CPackConfig.cmake" -B "$scratch/out" >/dev/null
deb=$(ls "$scratch"/out/tickvane_*_*.deb)
dpkg-deb --field "$deb" Package Version Depends | tee "$scratch/fields"
grep -q '^Depends: .*libssl3' "$scratch/fields"
grep -q '^Depends: .*libicu' "$scratch/fields"
grep -qx "Version: $version" "$scratch/fields"

dpkg -x "$deb" "$scratch/root"
test "$("$scratch/root/usr/bin/tickvane" --version)" = "tickvane $version"
"$scratch/root/usr/bin/tickvane-feed" --help >/dev/null
for page in tickvane tickvane-feed; do
  MANWIDTH=80 man -l "$scratch/root/usr/share/man/man1/$page.1.gz" 2>/dev/null | grep -q "^NAME"
done
test -f "$scratch/root/usr/share/doc/tickvane/copyright"
test -f "$scratch/root/usr/share/doc/tickvane/README.md"
# Every relative link of the installed documents leads to an installed file.
docs=$scratch/root/usr/share/doc/tickvane
for page in "$docs/README.md" "$docs"/docs/*.md; do
  { grep -o '](\([^)#]*\)' "$page" || true; } | sed 's/^](//' | while read -r link; do
    [[ -z $link || $link == *:* ]] || test -e "$(dirname "$page")/$link" ||
      { echo "$page links $link, which is not installed" >&2; exit 1; }
  done
done
# The changelog's newest entry names the version the package carries.
test "$(zcat "$scratch/root/usr/share/doc/tickvane/changelog.gz" | head -1)" = \
  "tickvane ($version) unstable; urgency=medium"
echo "package installs and runs"
