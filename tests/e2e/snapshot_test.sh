#!/usr/bin/env bash
# Headless viewing: the samples under each switch set give the expected PNG and raw snapshots,
# beep once at the trailer and exit 0. Run with --update to write new expected files.
set -u
tavik="$1"
samples="$2"
expected="$3"
update="${4:-}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# shellcheck source=tests/e2e/checks.sh
. "$(dirname "$0")/checks.sh"

cases=(
  "rose plain rose.gif"
  "rose c rose.gif -c"
  "rose w rose.gif -w"
  "rose h rose.gif -H"
  "wizard plain wizard.gif"
  "wizard c wizard.gif -c"
  "wizard wh wizard.gif -w -h"
  "wizard cwh wizard.gif -c -w -h"
  "logo plain logo.gif"
  "logo ch logo.gif -C -h"
  "bars plain bars.gif"
  "bars c bars.gif -c"
)

for entry in "${cases[@]}"; do
  read -r picture label file switches <<<"$entry"
  name="$picture-$label"
  # shellcheck disable=SC2086
  TAVIK_DISPLAY=none TAVIK_AUDIO=none TAVIK_SNAPSHOT="$work/$name.png" "$tavik" "$samples/$file" $switches \
    </dev/null >"$work/$name.out" 2>"$work/$name.err"
  status=$?
  [ "$status" -eq 0 ] || fail "$name: exit status $status"
  [ -s "$work/$name.err" ] && fail "$name: standard error: $(cat "$work/$name.err")"
  # shellcheck disable=SC2086
  TAVIK_DISPLAY=none TAVIK_AUDIO=none TAVIK_SNAPSHOT="$work/$name.raw" "$tavik" "$samples/$file" $switches \
    </dev/null >/dev/null 2>&1
  [ "$(stat -c %s "$work/$name.raw")" -eq 65536 ] || fail "$name: raw snapshot is not 65,536 bytes"

  if [ "$update" = "--update" ]; then
    cp "$work/$name.png" "$expected/$name.png"
    sha256sum <"$work/$name.raw" | cut -d' ' -f1 >"$expected/$name.raw.sha256"
    continue
  fi
  differing="$(compare -metric AE "$work/$name.png" "$expected/$name.png" null: 2>&1)"
  [ "$differing" = "0" ] || fail "$name: $differing pixels differ from the expected snapshot"
  [ "$(sha256sum <"$work/$name.raw" | cut -d' ' -f1)" = "$(cat "$expected/$name.raw.sha256")" ] ||
    fail "$name: raw snapshot differs"
done

# The 4:3 shape: the expected screen with every pixel a block of 5 by 12, and the screen's
# own PNG notes that pixel shape.
TAVIK_DISPLAY=none TAVIK_SNAPSHOT_SHAPE=4:3 TAVIK_SNAPSHOT="$work/four-three.png" "$tavik" \
  "$samples/wizard.gif" -c </dev/null >/dev/null
convert "$expected/wizard-c.png" -scale 500%x1200% "$work/scaled.png"
differing="$(compare -metric AE "$work/four-three.png" "$work/scaled.png" null: 2>&1)"
[ "$differing" = "0" ] || fail "4:3 snapshot: $differing pixels differ from the scaled screen"
# A palette image of 4 bits: 16 colours.
shape="$(identify -format '%wx%h %[png:IHDR.color-type-orig] %[png:IHDR.bit-depth-orig] %[png:PLTE.number_colors]' "$work/four-three.png")"
[ "$shape" = "3200x2400 3 4 16" ] || fail "4:3 snapshot: $shape"
[ "$(identify -format '%x %y' "$work/wizard-c.png")" = "12 5" ] ||
  fail "the screen's PNG holds no 5:12 pixel shape: $(identify -format '%x %y' "$work/wizard-c.png")"

# One beep at the trailer when the tones are on, none in a headless viewing otherwise: with
# standard output on a terminal and no sound device, the bell is one BEL byte.
for audio in on:1 auto:0; do
  script -qec "SDL_AUDIODRIVER=no-such-driver TAVIK_AUDIO=${audio%:*} TAVIK_DISPLAY=none $tavik $samples/rose.gif </dev/null" "$work/typescript" >/dev/null
  bells="$(tr -cd '\a' <"$work/typescript" | wc -c)"
  [ "$bells" -eq "${audio#*:}" ] || fail "TAVIK_AUDIO=${audio%:*}: expected ${audio#*:} bells, got $bells"
done

# Names of other picture types: a message and no file.
err="$(TAVIK_DISPLAY=none TAVIK_SNAPSHOT="$work/out.jpg" "$tavik" "$samples/rose.gif" </dev/null 2>&1 >/dev/null)"
[ ! -e "$work/out.jpg" ] && grep -q "could not write snapshot $work/out.jpg" <<<"$err" ||
  fail "out.jpg: $err"

finish
