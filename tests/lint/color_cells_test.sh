#!/usr/bin/env bash
# The colour cells in the tree are what scripts/make-color-cells makes from the dither table
# now: the generator writes them into a file of its own, and the first line where that differs
# from src/color/colorcells.h is named.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=tests/e2e/checks.sh
source "$here/../e2e/checks.sh"
root="$(cd "$here/../.." && pwd)"
committed="$root/src/color/colorcells.h"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Prints where FILE first differs from MADE: the line's number and both lines.
first_difference() {
  awk -v made="$2" '
    {
      if ((getline other < made) <= 0) other = "(no such line)"
      if ($0 != other) {
        printf "line %d: the tree has [%s], the generator [%s]\n", FNR, $0, other
        found = 1
        exit
      }
    }
    END {
      if (!found && (getline other < made) > 0)
        printf "line %d: the tree has no such line, the generator [%s]\n", FNR + 1, other
    }' "$1"
}

if ! "$root/scripts/make-color-cells" "$work/colorcells.h" 2>"$work/err.txt"; then
  fail "scripts/make-color-cells failed: $(cat "$work/err.txt")"
elif ! cmp -s "$committed" "$work/colorcells.h"; then
  difference="$(first_difference "$committed" "$work/colorcells.h")"
  fail "src/color/colorcells.h is not what scripts/make-color-cells makes (run it again):" \
    "${difference:-$(cmp "$committed" "$work/colorcells.h" 2>&1)}"
fi

finish
