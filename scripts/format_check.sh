#!/usr/bin/env bash
# Fails when a tracked C++ file differs from what the committed .clang-format
# makes of it, and says how to fix that. Reads files only: a second or two.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -d '' files < <(git ls-files -z '*.cpp' '*.hpp' '*.h' '*.cc')
report=$(mktemp)
trap 'rm -f "$report"' EXIT
if ! clang-format --dry-run -Werror "${files[@]}" 2>"$report"; then
  grep -oE '^[^ :]+:[0-9]+:[0-9]+: error' "$report" | cut -d: -f1 | sort -u | sed 's/^/  not formatted: /'
  echo "Format: the files above differ from the committed .clang-format. To format every tracked file:"
  echo "  git ls-files -z '*.cpp' '*.hpp' '*.h' '*.cc' | xargs -0 clang-format -i"
  exit 1
fi
