#!/usr/bin/env bash
# Holds the layer table of docs/ARCHITECTURE.md against the one scripts/check-layers.sh
# enforces: every layer has a row, each row's "may include" cell names exactly the folders the
# check allows, and the rows are in include order (a folder includes only from rows above it).
# Then it shows that it notices a table that drifted: a row gone, a folder too many, two rows
# swapped.
#
# Usage: tests/scripts/architecture-table-test.sh CHECK_LAYERS_SH ARCHITECTURE_MD
set -uo pipefail
check=$1
doc=$2

# The check's table, taken from the script itself so that there is one list to keep.
table=$(sed -n '/^declare -A may_include=(/,/^)/p' "$check")
[ -n "$table" ] || { echo "no may_include table in $check"; exit 1; }
eval "$table"

# compare DOC: prints one line per disagreement; exit 0 when there is none.
compare() {
  local file=$1 problems=0 row=0
  declare -A seen=()
  while IFS= read -r line; do
    # | band | `folder/` | what | `a/`, `b/` or nothing |
    [[ $line =~ ^\|[^|]*\|[[:space:]]*\`([a-z0-9/]+)/\`[[:space:]]*\|.*\|([^|]*)\|[[:space:]]*$ ]] || continue
    local folder=${BASH_REMATCH[1]} cell=${BASH_REMATCH[2]}
    row=$((row + 1))
    if [ -z "${may_include[$folder]+set}" ]; then
      echo "$folder/: a row in the document but no line in the check"
      problems=$((problems + 1))
      continue
    fi
    local named=() word
    while read -r word; do named+=("$word"); done < <(grep -o '`[a-z0-9/]*/`' <<<"$cell" | tr -d '`' | sed 's#/$##')
    local want got
    want=$(tr ' ' '\n' <<<"${may_include[$folder]}" | sed '/^$/d' | sort | tr '\n' ' ')
    got=$(printf '%s\n' "${named[@]}" | sed '/^$/d' | sort | tr '\n' ' ')
    if [ "$want" != "$got" ]; then
      echo "$folder/: the document allows '$got', the check '$want'"
      problems=$((problems + 1))
    fi
    for word in "${named[@]}"; do
      if [ -z "${seen[$word]+set}" ]; then
        echo "$folder/: includes from $word/, which has no row above it"
        problems=$((problems + 1))
      fi
    done
    seen[$folder]=$row
  done <"$file"
  local folder
  for folder in "${!may_include[@]}"; do
    if [ -z "${seen[$folder]+set}" ]; then
      echo "$folder/: a line in the check but no row in the document"
      problems=$((problems + 1))
    fi
  done
  [ "$problems" -eq 0 ]
}

failures=0
if ! out=$(compare "$doc"); then
  echo "docs/ARCHITECTURE.md and scripts/check-layers.sh disagree:"
  echo "$out" | sed 's/^/    /'
  failures=$((failures + 1))
fi

# The comparison itself: each kind of drift is caught.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
drift() { # drift NAME SED-SCRIPT
  sed "$2" "$doc" >"$work/doc.md"
  if cmp -s "$doc" "$work/doc.md"; then
    echo "drift '$1' changed nothing in the document: the test case is stale"
    failures=$((failures + 1))
  elif compare "$work/doc.md" >/dev/null; then
    echo "drift '$1' went unnoticed"
    failures=$((failures + 1))
  fi
}
drift "a row gone" '/^| [^|]*| `eeprom\/` |/d'
drift "a folder too many" '/^| [^|]*| `sim\/` |/s/`chips\/`, `platform\/` |$/`chips\/`, `platform\/`, `bus\/` |/'
drift "two rows swapped" '/^| [^|]*| `bus\/` |/{h;d};/^| [^|]*| `eeprom\/` |/G'

[ "$failures" -eq 0 ] && echo "architecture table: it and the check agree"
exit $((failures > 0))
