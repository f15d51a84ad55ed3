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
