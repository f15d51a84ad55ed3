#!/usr/bin/env bash
# Headless viewing: the samples under each switch set give the expected PNG and raw snapshots,
# beep once at the trailer and exit 0. Run with --update to write new expected files.
set -u
tavik="$1"
samples="$2"
expected="$3"
update="${4:-}"
work="$(mktemp -d)"
# Only the script's own shell: a background job that a TERM meets before its exec runs the
# shell's EXIT trap too.
trap '[ "$BASHPID" = "$$" ] && rm -rf "$work"' EXIT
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

# Closed standard descriptors: the program opens none in their place (the key wait waited on
# a pipe of its own at descriptor 0), ends, and writes its snapshot.
for closed in '<&-' '>&-' '2>&-'; do
  rm -f "$work/closed.raw"
  eval "TAVIK_DISPLAY=none TAVIK_AUDIO=bogus TAVIK_SNAPSHOT=$work/closed.raw timeout 20 $tavik \
    $samples/rose.gif </dev/null >/dev/null 2>/dev/null $closed"
  status=$?
  [ "$status" -eq 0 ] || fail "$closed: exit status $status"
  [ -f "$work/closed.raw" ] && [ "$(sha256sum <"$work/closed.raw" | cut -d' ' -f1)" = "$(cat "$expected/rose-plain.raw.sha256")" ] ||
    fail "$closed: not the screen's snapshot"
done

# A full disc (a small file system of its own): the one line that tells why, none of the PNG
# encoder's own, and nothing left there. Root mounts it in a mount namespace of its own (in a
# chroot, whose root is no mount point to make private, with the propagation it has); anyone
# else as root of a user namespace, which a chroot's processes may not make.
mkdir "$work/full"
namespaces=(-rm)
if [ "$(id -u)" -eq 0 ]; then
  namespaces=(-m)
  unshare -m true 2>/dev/null || namespaces=(-m --propagation unchanged)
fi
for name in full.raw full.png; do
  # shellcheck disable=SC2016  # expanded by sh -c
  err="$(unshare "${namespaces[@]}" sh -c 'mount -t tmpfs -o size=4k tavik-full "$1" && shift && "$@"' sh \
    "$work/full" env TAVIK_DISPLAY=none TAVIK_SNAPSHOT_SHAPE=4:3 TAVIK_SNAPSHOT="$work/full/$name" \
    "$tavik" "$samples/wizard.gif" -c 2>&1 >/dev/null </dev/null; ls -A "$work/full")"
  [ "$err" = "tavik: could not write snapshot $work/full/$name: No space left on device" ] ||
    fail "$name on a full disc: $err"
done

# Terminated at random moments of the viewing and its snapshot's write, which replaces an
# earlier one: never a temporary file left, never a torn snapshot.
shot="$work/terminated/shot.png"
mkdir "$work/terminated"
snapshot_of_wizard=(env TAVIK_DISPLAY=none TAVIK_SNAPSHOT_SHAPE=4:3 TAVIK_SNAPSHOT="$shot" "$tavik"
  "$samples/wizard.gif" -c)
start_ns="$(date +%s%N)"
"${snapshot_of_wizard[@]}" </dev/null >/dev/null
run_ms=$((($(date +%s%N) - start_ns) / 1000000 + 1))
killed=0
for _ in $(seq 200); do
  "${snapshot_of_wizard[@]}" </dev/null >/dev/null &
  sleep "$(printf '0.%03d' $((RANDOM % run_ms % 1000)))"
  kill -TERM $! 2>/dev/null
  wait $! && continue
  killed=$((killed + 1))
  left="$(ls -A "$work/terminated")"
  [ "$left" = shot.png ] || fail "a TERM left '$left'"
  [ "$(tail -c 8 "$shot" | od -An -tx1 | tr -d ' \n')" = 49454e44ae426082 ] || fail "a TERM left a torn snapshot"
done
[ "$killed" -gt 0 ] || fail "no TERM came before the end of the viewing ($run_ms ms)"
echo "$killed of 200 runs terminated, a run taking $run_ms ms"

finish
