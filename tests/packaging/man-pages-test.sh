#!/usr/bin/env bash
# The man pages as the build makes them: each one's title line names the program's version,
# and no @NAME@ placeholder is left for the configure step to fill.
#
# Usage: tests/packaging/man-pages-test.sh VERSION PAGE.1...
set -uo pipefail
version=$1
shift
problems=0
for page in "$@"; do
  title=$(grep -m1 '^\.TH ' "$page")
  if [[ $title != *"\"Kestrin $version\""* ]]; then
    echo "$page: the title line names no version $version: $title"
    problems=$((problems + 1))
  fi
  if left=$(grep -n '@[A-Z_]*@' "$page"); then
    echo "$page: placeholders left: $left"
    problems=$((problems + 1))
  fi
done
[ "$problems" -eq 0 ] && echo "man pages: $# carry version $version"
exit $((problems > 0))
