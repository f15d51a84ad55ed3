#!/usr/bin/env bash
# The include check passes on the tree as it stands, and names the file and the include when
# one points up a folder, makes a circle, or names a folder that has no place in the order.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=tests/e2e/checks.sh
source "$here/../e2e/checks.sh"
root="$(cd "$here/../.." && pwd)"
check="$root/scripts/check-includes"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

if ! out="$("$check" "$root/src")"; then
  fail "the tree itself breaks the rule: $out"
fi

# Each case: a file to plant, its include, and a word the report must carry.
planted() {
  rm -rf "$work/src"
  cp -r "$root/src" "$work/src"
  printf '#include "%s"\n' "$2" >>"$work/src/$1"
  if out="$("$check" "$work/src")"; then
    fail "$1 including $2 passed"
  elif ! grep -q "$work/src/$1:[0-9]*: includes \"$2\"" <<<"$out" || ! grep -q "$3" <<<"$out"; then
    fail "$1 including $2: the report does not name the file, the include and '$3': $out"
  fi
}
planted machine/modes.h platform/console.h "stands above it"
planted host/settings.h frontends/frontend.h "stands above it"
planted frontends/window.h platform/video.h "stands above it"
planted platform/speaker.cpp gif/bytereader.h "stands above it"
planted gif/viewing.cpp viewer/driver.h "stands above it"
planted raster/putpixel.cpp lzw/expander.h "stands above it"
planted gif/gifreade.cpp color/colormap.h "stands above it"
planted viewer/walker.cpp frontends/frontend.h "only through platform"
planted color/colormatch.cpp color/colormap.h "a circle of includes"
planted host/problems.cpp host/sharedlibrary.h "a circle of includes"
planted gif/gifreade.cpp machine/nowhere.h "not a file"
rm -rf "$work/src" && cp -r "$root/src" "$work/src"
mkdir "$work/src/extras" && printf '#include "machine/modes.h"\n' >"$work/src/extras/x.h"
if out="$("$check" "$work/src")" || ! grep -q "src/extras/ has no place" <<<"$out"; then
  fail "a folder outside the order was not named: $out"
fi
# Down a folder, down several and within a folder: all allowed.
rm -rf "$work/src" && cp -r "$root/src" "$work/src"
printf '#include "host/clock.h"\n#include "machine/palette.h"\n' >>"$work/src/platform/speaker.cpp"
printf '#include "gif/gifbase.h"\n' >>"$work/src/lzw/pathchoice.cpp"
if ! out="$("$check" "$work/src")"; then
  fail "includes that point down or sideways were refused: $out"
fi
finish
