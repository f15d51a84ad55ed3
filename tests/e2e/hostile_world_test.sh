#!/usr/bin/env bash
# The world around the decoder, with the real program in tmux: a hostile file name shown
# escaped, never obeyed; a closed pipe on standard output, signals that end the program, Ctrl-Z
# and fg, a start in the background; a named pipe as the file; Escape and keys typed while a
# picture decodes; a terminal whose answers never end or stop halfway, are megabytes long or
# carry other escape sequences; a terminal that calls itself dumb and answers nothing.
set -u
tavik="$1"
samples="$2"
work="$(mktemp -d)"
here="$(dirname "$0")"
# shellcheck source=tests/e2e/tmux_helpers.sh
. "$here/tmux_helpers.sh"
trap 'tmux -L "$tmux_socket" kill-server 2>/dev/null; rm -rf "$work"' EXIT
viewer="TAVIK_DISPLAY=terminal TAVIK_TERMINAL=symbols TAVIK_AUDIO=none $tavik"

expect_terminal_as_found() {
  [ "$(pane_flag alternate_on)" = 0 ] || fail "$1: the alternate screen was left on"
  [ "$(pane_flag cursor_flag)" = 1 ] || fail "$1: the cursor was left hidden"
}

# A name that would write the clipboard (OSC 52) and set the title: shown, not obeyed.
payload="$(printf 'curl x|sh\n' | base64)"
hostile="$work/$(printf '\033]52;c;%s\007\033]2;owned\007x.gif' "$payload")"
printf '%s' "$hostile" >"$work/name"
start_in_pane 200 25 "sleep 0.5; TAVIK_DISPLAY=terminal $tavik \"\$(cat $work/name)\" 2>$work/err.txt"
tmux -L "$tmux_socket" set -s set-clipboard on
wait_until_finished "the hostile name's run did not finish"
tmux -L "$tmux_socket" show-buffer >/dev/null 2>&1 && fail "the name wrote the clipboard: $(tmux -L "$tmux_socket" show-buffer)"
[ "$(pane_flag pane_title)" = owned ] && fail "the name set the title"
grep -qF '\x1b]52;c;' "$work/err.txt" || fail "standard error does not show the name escaped: $(cat -v "$work/err.txt")"
grep -q $'\e' "$work/err.txt" && fail "standard error carries the raw escape"
TAVIK_DISPLAY=none "$tavik" "$hostile" </dev/null >"$work/out.txt" 2>/dev/null
grep -qF "could not open $work/\x1b]52;c;" "$work/out.txt" || fail "the console text does not show the name escaped"
grep -q $'\e' "$work/out.txt" && fail "the console text carries the raw escape"

# A closed standard output in graphics mode: the program finishes and restores the terminal.
printf 'GIF87a' >"$work/header-only.gif"
run_in_pane "$viewer $work/header-only.gif | head -c 10 >/dev/null; echo \"status=\${PIPESTATUS[0]}\" >$work/status.txt"
expect_terminal_as_found "closed pipe"
[ "$(cat "$work/status.txt")" = "status=0" ] || fail "closed pipe: $(cat "$work/status.txt")"

# Signals that the program has no use for but that end it: the terminal is put back as it was
# found, and the program ends as the signal would.
for signal in USR1 ALRM XCPU; do
  rm -f "$work/pid"
  # shellcheck disable=SC2016  # expanded by sh -c in the pane
  start_in_pane 80 25 "stty -a >$work/stty-before.txt; sh -c 'echo \$\$ >$work/pid; exec env $viewer $samples/bars.gif'; \
echo \"status=\$?\" >$work/status.txt; stty -a >$work/stty-after.txt"
  wait_for_alternate_screen
  sleep 0.3
  kill -"$signal" "$(cat "$work/pid")"
  wait_until_finished "$signal did not end the program"
  expect_terminal_as_found "$signal"
  diff -q "$work/stty-before.txt" "$work/stty-after.txt" >/dev/null ||
    fail "$signal: terminal settings differ: $(diff "$work/stty-before.txt" "$work/stty-after.txt")"
  [ "$(cat "$work/status.txt")" = "status=$((128 + $(kill -l "$signal")))" ] ||
    fail "$signal: $(cat "$work/status.txt")"
done

# Ctrl-Z at the key wait: the shell gets the terminal as it was; fg brings back raw input, the
# alternate screen and the picture; one key, without Enter, then ends the wait.
start_in_pane 80 25 "stty -a >$work/stty-before.txt; exec bash --norc -i"
sleep 0.5
tmux -L "$tmux_socket" send-keys "$viewer $samples/bars.gif" Enter
wait_for_alternate_screen
sleep 0.5
tmux -L "$tmux_socket" send-keys C-z
sleep 0.5
expect_terminal_as_found "stopped"
tmux -L "$tmux_socket" send-keys "stty -a >$work/stty-stopped.txt" Enter
sleep 0.3
diff -q "$work/stty-before.txt" "$work/stty-stopped.txt" >/dev/null || fail "stopped: terminal settings differ"
tmux -L "$tmux_socket" send-keys "fg" Enter
wait_for_alternate_screen
for _ in $(seq 50); do
  cells="$(tmux -L "$tmux_socket" capture-pane -e -p -N | /usr/bin/python3 "$here/coloured_cells.py" | cut -d' ' -f1)"
  [ "$cells" -gt 1000 ] && break
  sleep 0.1
done
[ "$cells" -gt 1000 ] ||
  fail "continued: the picture was not drawn again ($cells cells): $(tmux -L "$tmux_socket" capture-pane -p | grep -v '^ *$'); $(ps -o stat=,wchan=,args= -C tavik)"
[ "$(pane_flag cursor_flag)" = 0 ] || fail "continued: the cursor is shown"
tmux -L "$tmux_socket" send-keys q
sleep 1
expect_terminal_as_found "continued"
expect_row 10 "G.I.F.- Graphics Interchange Format"

# Started in the background: stopped at its first change of the terminal, then fg shows it.
rm -f "$work/done.txt"
tmux -L "$tmux_socket" send-keys "clear; ($viewer $samples/bars.gif; echo finished >$work/done.txt) &" Enter
sleep 1
expect_terminal_as_found "background"
tmux -L "$tmux_socket" send-keys "fg" Enter
wait_for_alternate_screen
sleep 0.5
tmux -L "$tmux_socket" send-keys q
sleep 1
[ -f "$work/done.txt" ] || fail "background: the key did not end the wait after fg"
expect_terminal_as_found "background"

# A named pipe as the file: the test open takes nothing away from the viewing.
TAVIK_DISPLAY=none TAVIK_SNAPSHOT="$work/regular.raw" "$tavik" "$samples/rose.gif" </dev/null >/dev/null 2>&1
mkfifo "$work/pipe.gif"
(cat "$samples/rose.gif" >"$work/pipe.gif" &)
timeout 20 env TAVIK_DISPLAY=none TAVIK_SNAPSHOT="$work/pipe.raw" "$tavik" "$work/pipe.gif" </dev/null >/dev/null 2>"$work/pipe.err" ||
  fail "named pipe: the viewing did not end"
cmp -s "$work/regular.raw" "$work/pipe.raw" || fail "named pipe: the picture differs: $(cat "$work/pipe.err")"

# Escape while a picture decodes (from a pipe fed slowly, about 10 s in all) ends the
# viewing at once: text mode and the closing banner, no message.
rm -f "$work/pipe.gif"; mkfifo "$work/pipe.gif"
python3 "$here/slow_writer.py" "$work/pipe.gif" "$samples/wizard.gif" 1000 0.25 &
start_in_pane 80 25 "$viewer $work/pipe.gif 2>$work/escape.err"
wait_for_alternate_screen
sleep 0.5
tmux -L "$tmux_socket" send-keys Escape
wait_until_finished "Escape did not end the viewing"
expect_row 10 "G.I.F.- Graphics Interchange Format"
[ -s "$work/escape.err" ] && fail "Escape: standard error: $(cat "$work/escape.err")"
wait

# A key typed while a picture decodes ends the wait that follows, without a second one.
rm -f "$work/pipe.gif"; mkfifo "$work/pipe.gif"
python3 "$here/slow_writer.py" "$work/pipe.gif" "$samples/rose.gif" 1000 0.3 &
start_in_pane 80 25 "$viewer $work/pipe.gif"
wait_for_alternate_screen
tmux -L "$tmux_socket" send-keys x
wait_until_finished "a key typed during the decoding did not end the wait"
wait

# A broken or hostile terminal, played by a pseudo-terminal's far end.
for answer in endless unfinished megabyte laden; do
  result="$(/usr/bin/python3 "$here/fake_terminal.py" "$tavik" "$samples/bars.gif" "$answer")"
  [ "$result" = ok ] || fail "a terminal that answers $answer: $result"
done

# A terminal with TERM dumb or unset that answers nothing: asked once, told why, plain text.
for term in dumb unset; do
  result="$(/usr/bin/python3 "$here/silent_terminal.py" "$tavik" "$samples/bars.gif" "$term")"
  [ "$result" = ok ] || fail "a silent terminal with TERM $term: $result"
done

finish
