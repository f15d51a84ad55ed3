#!/usr/bin/env bash
# Everyday use from a shell, with the real program: the picture from standard input ("-" and
# /dev/stdin), whose key wait then reads the terminal, or ends at once without one; and the
# warnings about settings, which a real terminal keeps below the closing banner.
set -u
tavik="$1"
samples="$2"
work="$(mktemp -d)"
# shellcheck source=tests/e2e/tmux_helpers.sh
. "$(dirname "$0")/tmux_helpers.sh"
trap 'tmux -L "$tmux_socket" kill-server 2>/dev/null; rm -rf "$work"' EXIT

headless() {
  TAVIK_DISPLAY=none TAVIK_SNAPSHOT="$work/$1.png" timeout 20 setsid -w "$tavik" "${@:2}" >/dev/null
}

# Without a terminal the wait ends at once, and the screen is the one the file gives.
headless from-file "$samples/rose.gif" -c </dev/null || fail "the file: status $?"
for name in - /dev/stdin; do
  headless stdin "$name" -c <"$samples/rose.gif" || fail "$name from a file: status $?"
  [ "$(compare -metric AE "$work/stdin.png" "$work/from-file.png" null: 2>&1)" = 0 ] ||
    fail "$name from a file: not the file's screen"
  rm -f "$work/stdin.png"
  # shellcheck disable=SC2002  # a pipe on purpose: it cannot be reopened or positioned
  cat "$samples/rose.gif" | headless stdin "$name" -c || fail "$name from a pipe: status $?"
  [ "$(compare -metric AE "$work/stdin.png" "$work/from-file.png" null: 2>&1)" = 0 ] ||
    fail "$name from a pipe: not the file's screen"
done
# A file named "-" is that file.
cp "$samples/wizard.gif" "$work/-"
(cd "$work" && headless dash - </dev/null) || fail "a file named -: status $?"
headless wizard "$samples/wizard.gif" </dev/null
[ "$(compare -metric AE "$work/dash.png" "$work/wizard.png" null: 2>&1)" = 0 ] ||
  fail "a file named - is not the file viewed"

# In a terminal the picture comes through the pipe and the key from the terminal.
for name in - /dev/stdin; do
  start_in_pane 80 25 "cat $samples/rose.gif | TAVIK_DISPLAY=terminal TAVIK_TERMINAL=symbols \
TAVIK_AUDIO=none $tavik $name; printf END"
  wait_for_alternate_screen
  sleep 1
  [ "$(pane_flag alternate_on)" = 1 ] || fail "$name: the key wait ended without a key"
  tmux -L "$tmux_socket" send-keys q
  wait_until_finished "$name: the key did not end the viewing"
  expect_row 21 "Tavik comes with no warranty."
  expect_row 22 "END"
done

# The GIF89a hint, each suggestion tried. A still placed inside its screen, and an interlaced
# one: the copy that the hint's command writes beside each shows as the still does when shown,
# under every switch set (-h draws interlaced rows differently).
mkdir "$work/hint"
convert -size 40x30 xc:red -fill yellow -draw 'rectangle 2,2 8,8' -page 64x48+9+7 \
  "$work/hint/still.gif"
convert -size 48x40 gradient:red-blue -interlace GIF "$work/hint/laced.gif"
convert -size 40x30 xc:none -fill red -draw 'circle 20,15 20,3' -page 64x48+9+7 \
  "$work/hint/transparent.gif"
convert -delay 20 -size 32x32 xc:blue -size 32x32 xc:green -loop 0 "$work/hint/anim.gif"
hint() {
  TAVIK_DISPLAY=none "$tavik" "$1" </dev/null 2>&1 >/dev/null
}
command_in() {
  sed -n 's/.*, or write a GIF87a copy beside it: //p' <<<"$1"
}
for still in still laced; do
  first="$(hint "$work/hint/$still.gif")"
  grep -q "To show it, run it with TAVIK_GIF89A=show, or" <<<"$first" || fail "$still: $first"
  (cd / && sh -c "$(command_in "$first")") || fail "$still: the command failed: $(command_in "$first")"
  [ "$(head -c 6 "$work/hint/$still-gif87.gif")" = GIF87a ] || fail "$still: no GIF87a copy beside it"
  [ -e "$work/hint/$still-gif87.gif.part" ] && fail "$still: the temporary file is left"
  for switches in "" "-c" "-w" "-h" "-c -w" "-c -h" "-w -h" "-c -w -h"; do
    # shellcheck disable=SC2086
    TAVIK_DISPLAY=none TAVIK_GIF89A=show TAVIK_SNAPSHOT="$work/shown.raw" "$tavik" \
      "$work/hint/$still.gif" $switches </dev/null >/dev/null 2>&1
    # shellcheck disable=SC2086
    TAVIK_DISPLAY=none TAVIK_SNAPSHOT="$work/copy.raw" "$tavik" "$work/hint/$still-gif87.gif" \
      $switches </dev/null >"$work/out.txt" 2>"$work/err.txt"
    [ -s "$work/err.txt" ] && fail "$still's copy, '$switches': $(cat "$work/err.txt")"
    cmp -s "$work/shown.raw" "$work/copy.raw" ||
      fail "$still's copy, '$switches', does not show as the still does"
  done
done
grep -q " -interlace GIF " <<<"$(hint "$work/hint/laced.gif")" ||
  fail "the interlaced still's copy is not interlaced: $(hint "$work/hint/laced.gif")"
# Never over a file: a command whose copy's name a file has taken since the hint refuses and
# leaves nothing of its own, and the next hint names another copy.
first="$(hint "$work/hint/laced.gif")"
cp "$work/hint/still-gif87.gif" "$work/copy-before.gif"
(cd / && sh -c "$(command_in "$first" | sed 's/laced-gif87-2/still-gif87/g')" 2>/dev/null) &&
  fail "the command replaced a copy"
cmp -s "$work/copy-before.gif" "$work/hint/still-gif87.gif" || fail "the copy was changed"
[ -e "$work/hint/still-gif87.gif.part" ] && fail "a refused command left its temporary file"
second="$(hint "$work/hint/still.gif")"
grep -qF "ln \"\$t\" '$work/hint/still-gif87-2.gif';" <<<"$second" || fail "second hint: $second"
# A command that fails (the picture is gone by then) leaves no file, empty or partial.
cp "$work/hint/still.gif" "$work/hint/gone.gif"
gone="$(hint "$work/hint/gone.gif")"
: >"$work/hint/gone.gif"
(cd / && sh -c "$(command_in "$gone")" 2>/dev/null) && fail "the command made a copy of nothing"
[ -e "$work/hint/gone-gif87.gif" ] || [ -e "$work/hint/gone-gif87.gif.part" ] &&
  fail "a failed command left a file: $(ls "$work/hint")"
# Transparent pixels and animations: only the setting, which shows them.
while IFS='|' read -r file what; do
  expected="tavik: $work/hint/$file.gif: $what; Tavik shows GIF87a files. To show it, run it with TAVIK_GIF89A=show"
  actual="$(hint "$work/hint/$file.gif")"
  case "$actual" in "$expected ("*")") ;; *) fail "$file: $actual" ;; esac
  err="$(TAVIK_DISPLAY=none TAVIK_GIF89A=show TAVIK_SNAPSHOT="$work/$file.png" "$tavik" \
    "$work/hint/$file.gif" </dev/null 2>&1 >/dev/null)"
  [ -z "$err" ] || fail "$file with TAVIK_GIF89A=show: $err"
done <<'TABLE'
transparent|a GIF89a file with transparent pixels
anim|a GIF89a animation
TABLE
[ "$(convert "$work/anim.png" -format '%[pixel:p{0,0}]' info:)" = "srgb(0,170,0)" ] ||
  fail "the animation shown does not end on its green frame"
# From standard input there is no file to copy.
expected="tavik: -: a GIF89a file; Tavik shows GIF87a files. To show it, run it with TAVIK_GIF89A=show"
actual="$(TAVIK_DISPLAY=none setsid -w "$tavik" - <"$work/hint/still.gif" 2>&1 >/dev/null)"
[ "$actual" = "$expected" ] || fail "still from standard input: $actual"

# The warnings stay below the closing banner.
start_in_pane 120 25 "TAVIK_DISPLAY=windwo TAVIK_AUDIO=off $tavik $work/missing.gif"
wait_until_finished "the viewing with warnings did not finish"
# The last line feed scrolls the screen by a row.
cat >"$work/expected.txt" <<TEXT
Tavik comes with no warranty.
tavik: TAVIK_DISPLAY=windwo is not one of auto, window, terminal, none; using auto
tavik: TAVIK_AUDIO=off is not one of auto, on, none; using auto
tavik: $work/missing.gif: No such file or directory
TEXT
tmux -L "$tmux_socket" capture-pane -p | sed -n '21,24p' | sed 's/ *$//' | diff - "$work/expected.txt" ||
  fail "the warnings are not below the closing banner"

finish
