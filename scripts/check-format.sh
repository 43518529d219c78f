#!/usr/bin/env bash
# Fails, naming the files, when a tracked C++ file differs from what the repository's
# .clang-format makes of it. Fix with: clang-format -i FILE
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
command -v clang-format >/dev/null || { echo "check-format: clang-format is missing (scripts/setup.sh installs it)" >&2; exit 1; }
mapfile -t files < <(git ls-files '*.cpp' '*.h')
# One clang-format per file, as many at once as there are cores; the list comes back sorted.
unformatted=()
if [ ${#files[@]} -gt 0 ]; then
  mapfile -t unformatted < <(printf '%s\0' "${files[@]}" |
    xargs -0 -P"$(nproc)" -n1 sh -c 'clang-format --dry-run --Werror "$1" >/dev/null 2>&1 || printf "%s\n" "$1"' sh |
    LC_ALL=C sort)
fi
if [ ${#unformatted[@]} -gt 0 ]; then
  echo "check-format: ${#unformatted[@]} file(s) not formatted with .clang-format:" >&2
  printf '  %s\n' "${unformatted[@]}" >&2
  echo "Run: clang-format -i ${unformatted[*]}" >&2
  exit 1
fi
echo "Format: ${#files[@]} C++ files match .clang-format."
