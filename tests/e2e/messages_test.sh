#!/usr/bin/env bash
# What a user reads when a viewing goes wrong, from the real program: one line on standard
# error for each problem, after the closing banner, none on a clean viewing; redirected output
# with its texts on lines of their own; --help and --version; a terminal that takes no escape
# sequences; SDL's dummy display, SDL that cannot be loaded, and more arguments than the program
# counts.
set -u
tavik="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# shellcheck source=tests/e2e/checks.sh
. "$(dirname "$0")/checks.sh"

# Runs the viewer headless on FILE; its standard error must be exactly the expected line.
expect_message() {
  local file="$1" expected="$2" err
  TAVIK_DISPLAY=none TAVIK_AUDIO=none "$tavik" "$file" </dev/null >"$work/out.txt" 2>"$work/err.txt"
  local status=$?
  err="$(cat "$work/err.txt")"
  [ "$status" -eq 0 ] || fail "$file: exit status $status"
  [ "$err" = "$expected" ] || fail "$file: expected '$expected', got '$err'"
  grep -q "Tavik comes with no warranty." "$work/out.txt" || fail "$file: no closing banner"
}

convert -size 8x4 xc:red -fill blue -draw "point 1,1" "GIF87:$work/good.gif"
convert -size 8x4 xc:red "$work/new.gif"           # ImageMagick writes GIF89a
convert -size 8x4 xc:red "$work/picture.png"
cp "$work/picture.png" "$work/png-named.gif"
: >"$work/empty.gif"
size=$(stat -c %s "$work/good.gif")
head -c $((size - 1)) "$work/good.gif" >"$work/no-trailer.gif"
head -c $((size - 6)) "$work/good.gif" >"$work/cut-in-data.gif"
head -c 9 "$work/good.gif" >"$work/cut-in-descriptor.gif"
# The byte after the image descriptor is the code size: 12 is out of range.
offset=$(( $(python3 -c "import sys; d=open(sys.argv[1],'rb').read(); print(d.index(b','))" "$work/good.gif") + 10 ))
cp "$work/good.gif" "$work/code-size.gif"
printf '\x0c' | dd of="$work/code-size.gif" bs=1 seek="$offset" conv=notrunc status=none
{ head -c $((size - 1)) "$work/good.gif"; printf 'x;'; } >"$work/stray-byte.gif"
# Bit 3 of the screen flags, reserved in GIF87a, makes the global map of 2 one of 512.
python3 -c "import sys; d=bytearray(open(sys.argv[1],'rb').read()); d[10]|=8; sys.stdout.buffer.write(d)" \
  "$work/good.gif" >"$work/size-bit.gif"
# GIF89a files as showing them would find them: a code size of 12, and one cut in its data.
offset89=$(( $(python3 -c "import sys; d=open(sys.argv[1],'rb').read(); print(d.index(b','))" "$work/new.gif") + 10 ))
cp "$work/new.gif" "$work/code-size-89.gif"
printf '\x0c' | dd of="$work/code-size-89.gif" bs=1 seek="$offset89" conv=notrunc status=none
convert -size 64x48 gradient:red-blue "$work/gradient.gif"
head -c $(( $(stat -c %s "$work/gradient.gif") - 100 )) "$work/gradient.gif" >"$work/cut-89.gif"
mkdir "$work/folder.gif"

expect_message "$work/good.gif" ""
expect_message "$work/missing.gif" "tavik: $work/missing.gif: No such file or directory"
expect_message "$work/folder.gif" "tavik: $work/folder.gif: Is a directory"
grep -q "could not open $work/folder.gif" "$work/out.txt" || fail "a directory is not 'could not open'"
expect_message "$work/png-named.gif" "tavik: $work/png-named.gif: not a GIF file"
expect_message "$work/empty.gif" "tavik: $work/empty.gif: an empty file, not a GIF file"
copy_command="(set -C; t='$work/new-gif87.gif.part'; : >\"\$t\" && { convert '$work/new.gif' -set colorspace sRGB GIF87:- >>\"\$t\" && ln \"\$t\" '$work/new-gif87.gif'; s=\$?; rm \"\$t\"; exit \$s; })"
expect_message "$work/new.gif" "tavik: $work/new.gif: a GIF89a file; Tavik shows GIF87a files. To show it, run it with TAVIK_GIF89A=show, or write a GIF87a copy beside it: $copy_command"
expect_message "$work/code-size-89.gif" "tavik: $work/code-size-89.gif: a damaged GIF89a file; Tavik shows GIF87a files, and TAVIK_GIF89A=show shows nothing of it either: image 1 has a code size of 12, outside 2 to 9"
expect_message "$work/cut-89.gif" "tavik: $work/cut-89.gif: a GIF89a file; Tavik shows GIF87a files. To show it, run it with TAVIK_GIF89A=show, which shows it as far as its damage: the file ends in image 1, before its trailer"
expect_message "$work/size-bit.gif" "tavik: $work/size-bit.gif: the file ends inside its global colour map. The screen descriptor's flags set bit 3, which GIF87a reserves, and so ask for a colour map of 512 entries; most writers meant 2"
expect_message "$work/cut-in-descriptor.gif" "tavik: $work/cut-in-descriptor.gif: the file ends inside its screen descriptor"
expect_message "$work/no-trailer.gif" "tavik: $work/no-trailer.gif: the file ends before its trailer"
expect_message "$work/cut-in-data.gif" "tavik: $work/cut-in-data.gif: the file ends in image 1, before its trailer"
expect_message "$work/code-size.gif" "tavik: $work/code-size.gif: image 1 has a code size of 12, outside 2 to 9; the rest of the file is not shown"
expect_message "$work/stray-byte.gif" "tavik: $work/stray-byte.gif: no block starts with byte 0x78 at byte $((size - 1)); the rest of the file is not shown"
# The kernel refuses to read this file at offset 0.
expect_message /proc/self/mem "tavik: /proc/self/mem: read error at byte 0: Input/output error"
if [ "$(id -u)" -eq 0 ]; then
  # As another user, from a copy of the program that user can run wherever the build is.
  cp "$work/good.gif" "$work/locked.gif"; chmod 000 "$work/locked.gif"; chmod 755 "$work"
  cp "$tavik" "$work/tavik"
  err="$(setpriv --reuid=nobody --regid=nogroup --clear-groups env TAVIK_DISPLAY=none "$work/tavik" "$work/locked.gif" </dev/null 2>&1 >/dev/null)"
  [ "$err" = "tavik: $work/locked.gif: Permission denied" ] || fail "unreadable file: $err"
fi
err="$(TAVIK_DISPLAY=none TAVIK_SNAPSHOT="$work/no/such/folder.png" "$tavik" "$work/good.gif" </dev/null 2>&1 >/dev/null)"
case "$err" in "tavik: could not write snapshot $work/no/such/folder.png: No such file or directory") ;;
  *) fail "failed snapshot: $err" ;; esac

# Warnings about settings come after the closing banner, where no clearing of the screen
# wipes them.
while IFS='|' read -r setting expected; do
  out="$(env -u DISPLAY -u WAYLAND_DISPLAY TAVIK_AUDIO=none "$setting" "$tavik" "$work/good.gif" </dev/null 2>&1)"
  [ "$(tail -n 1 <<<"$out")" = "$expected" ] || fail "$setting: the last line is $(tail -n 1 <<<"$out")"
done <<'TABLE'
TAVIK_DISPLAY=windwo|tavik: TAVIK_DISPLAY=windwo is not one of auto, window, terminal, none; using auto
TAVIK_TERMINAL=sixels|tavik: TAVIK_TERMINAL=sixels is not one of auto, sixel, kitty, iterm, symbols; using auto
TAVIK_GIF89A=yes|tavik: TAVIK_GIF89A=yes is not one of refuse, show; using refuse
TAVIK_SNAPSHOT_SHAPE=square|tavik: TAVIK_SNAPSHOT_SHAPE=square is not one of screen, 4:3; using screen
TAVIK_DISPLAY=window|tavik: no window can be opened on this display (neither DISPLAY nor WAYLAND_DISPLAY is set); using the terminal
TABLE
out="$(TAVIK_AUDIO=off TAVIK_DISPLAY=none "$tavik" "$work/good.gif" </dev/null 2>&1)"
[ "$(tail -n 1 <<<"$out")" = "tavik: TAVIK_AUDIO=off is not one of auto, on, none; using auto" ] ||
  fail "TAVIK_AUDIO=off: the last line is $(tail -n 1 <<<"$out")"

# The usage text, and one line on standard error that says why.
while IFS='|' read -r arguments expected; do
  read -ra words <<<"$arguments"
  (cd "$work" && TAVIK_DISPLAY=none "$tavik" "${words[@]}" </dev/null >"$work/out.txt" 2>"$work/err.txt")
  grep -q "USAGE: Tavik name.GIF" "$work/out.txt" || fail "$arguments: no usage text"
  [ "$(cat "$work/err.txt")" = "$expected" ] || fail "$arguments: $(cat "$work/err.txt")"
done <<'TABLE'
good.gif new.gif|tavik: only one file name; 'new.gif' is a second one
-c good.gif|tavik: the file name comes first, then the switches
good.gif -c -x|tavik: unknown switch -x; the switches are -c, -w and -h
good.gif -cw|tavik: unknown switch -cw; the switches are -c, -w and -h
TABLE

# Redirected output: each text the screen shows on a row of its own is a line of its own.
TAVIK_DISPLAY=none "$tavik" "$work/missing.gif" </dev/null >"$work/out.txt" 2>/dev/null
cat >"$work/expected.txt" <<TEXT
Tavik GIF87a viewer. Copyright (c) 2026 the Tavik developers.
GIF is a trademark of CompuServe Incorporated.
could not open $work/missing.gif
Tavik GIF87a viewer, copyright (c) 2026 the Tavik developers.
The Graphics Interchange Format is copyright CompuServe Incorporated.

G.I.F.- Graphics Interchange Format
GIF is a trademark of CompuServe Incorporated.
TEXT
head -8 "$work/out.txt" | diff - "$work/expected.txt" >/dev/null ||
  fail "redirected output: $(head -8 "$work/out.txt" | diff - "$work/expected.txt")"
[ "$(tail -c 30 "$work/out.txt")" = "Tavik comes with no warranty." ] ||
  fail "the closing banner's last text: $(tail -c 30 "$work/out.txt" | od -c | head -2)"
[ "$(tail -c 1 "$work/out.txt" | od -An -c | tr -d ' ')" = '\n' ] || fail "the output does not end with a line feed"
TAVIK_DISPLAY=none "$tavik" </dev/null >"$work/usage.txt"
[ "$(tail -n 1 "$work/usage.txt")" = "             -h display half high picture" ] &&
  [ "$(tail -c 1 "$work/usage.txt" | od -An -c | tr -d ' ')" = '\n' ] || fail "usage text in a file: $(tail -n 2 "$work/usage.txt")"

# --help and --version, unless a file of that name exists.
help="$(cd "$work" && "$tavik" --help </dev/null)"
grep -q "^Usage: tavik FILE \[-c\] \[-w\] \[-h\]" <<<"$help" && grep -q "TAVIK_SNAPSHOT" <<<"$help" &&
  grep -q "man tavik" <<<"$help" || fail "--help: $help"
[ "$(cd "$work" && "$tavik" --version </dev/null)" = "tavik 1.0.0" ] || fail "--version"
cp "$work/good.gif" "$work/--help"
(cd "$work" && TAVIK_DISPLAY=none "$tavik" --help </dev/null) | grep -q "Tavik comes with no warranty." ||
  fail "a file named --help is not viewed"

# TERM=dumb, or no TERM: plain text on the terminal, no escape sequences, no picture.
for term in "TERM=dumb" "-u TERM"; do
  # shellcheck disable=SC2086
  script -qec "env $term TAVIK_AUDIO=none $tavik $work/good.gif </dev/null" "$work/typescript" >/dev/null
  grep -q $'\e' "$work/typescript" && fail "$term: escape sequences reach the terminal"
  grep -q "Tavik comes with no warranty." "$work/typescript" || fail "$term: no closing banner"
done

# SDL's dummy display: nobody can see the window, so the end of standard input ends the wait.
timeout 20 env SDL_VIDEODRIVER=dummy TAVIK_AUDIO=none "$tavik" "$work/good.gif" </dev/null >/dev/null 2>&1 ||
  fail "the dummy display's key wait did not end at the end of input (status $?)"
printf 'k' | timeout 20 env SDL_VIDEODRIVER=dummy TAVIK_AUDIO=none "$tavik" "$work/good.gif" >/dev/null 2>&1 ||
  fail "a byte of standard input did not end the dummy display's wait"

# SDL that cannot be loaded: one line says so, and the viewing goes on without a window or tones.
mkdir "$work/libraries"
: >"$work/libraries/libSDL2-2.0.so.0"
err="$(LD_LIBRARY_PATH="$work/libraries" DISPLAY=:0 TAVIK_AUDIO=auto "$tavik" "$work/good.gif" </dev/null 2>&1 >"$work/out.txt")" ||
  fail "without SDL: exit status $?"
[ "$err" = "tavik: could not load libSDL2-2.0.so.0 for the window and sound: $work/libraries/libSDL2-2.0.so.0: file too short" ] ||
  fail "without SDL: $err"
grep -q "Tavik comes with no warranty." "$work/out.txt" || fail "without SDL: no closing banner"

# More arguments than the program's 16-bit count: the usage text, never a cut command line.
mapfile -t many < <(yes -- -c | head -n 32767)
TAVIK_DISPLAY=none "$tavik" "$work/good.gif" "${many[@]}" </dev/null >"$work/many.txt" 2>&1
grep -q "USAGE: Tavik name.GIF" "$work/many.txt" || fail "32,768 arguments do not give the usage text"

finish
