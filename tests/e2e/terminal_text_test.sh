#!/usr/bin/env bash
# The text screen in a real terminal: banners, usage text and messages at their rows and
# columns, and the same texts in a file when standard output is redirected.
set -u
tavik="$1"
work="$(mktemp -d)"
# shellcheck source=tests/e2e/tmux_helpers.sh
. "$(dirname "$0")/tmux_helpers.sh"
trap 'tmux -L "$tmux_socket" kill-server 2>/dev/null; rm -rf "$work"' EXIT

# Each run is followed by END, which the shell prints where the program left the cursor.
run_in_pane "TAVIK_DISPLAY=terminal $tavik; printf END"
expect_row 5 " Tavik GIF87a viewer. Copyright (c) 2026 the Tavik developers."
expect_row 7 " GIF is a trademark of CompuServe Incorporated."
expect_row 11 " USAGE: Tavik name.GIF -c -w -h"
expect_row 12 ""
expect_row 13 "             -c 122 colors; otherwise 16 CGA colors"
expect_row 14 "             -w display half width picture"
expect_row 15 "             -h display half high picture"
expect_row 16 "END"

run_in_pane "TAVIK_DISPLAY=terminal $tavik $work/missing.gif; printf END"
expect_row 5 ""
expect_row_starts 7 " Tavik GIF87a viewer, copyright"
expect_row_starts 8 "The Graphics Interchange Format"
expect_row 9 ""
expect_row 10 "G.I.F.- Graphics Interchange Format"
expect_row 11 "GIF is a trademark of CompuServe Incorporated."
expect_row_starts 15 " Tavik shows GIF87a pictures"
expect_row 21 "Tavik comes with no warranty."
expect_row 22 "tavik: $work/missing.gif: No such file or directory"
expect_row 23 "END"

run_in_pane "TAVIK_DISPLAY=terminal $tavik $work/missing.gif > $work/out.txt"
grep -q "could not open $work/missing.gif" "$work/out.txt" || fail "message not in the file"
grep -q "G.I.F.- Graphics Interchange Format" "$work/out.txt" || fail "banner not in the file"
# The pane shows the screen's clearing and placing, and then only the message on standard error.
screen="$(tmux -L "$tmux_socket" capture-pane -p | grep -v '^ *$')"
[ "$screen" = "tavik: $work/missing.gif: No such file or directory" ] ||
  fail "the pane shows more than the message although output went to a file: $screen"

# Ctrl-C at the key wait of a picture: the terminal comes back as it was. The shell survives
# Ctrl-C by a trap of its own, not by ignoring it, which the program would inherit and keep.
samples="$(dirname "$0")/../../samples"
start_in_pane 80 25 "stty -a > $work/stty-before.txt"
wait_until_finished "stty did not finish"
start_in_pane 80 25 \
  "trap : INT; TAVIK_DISPLAY=terminal TAVIK_AUDIO=none $tavik $samples/rose.gif; stty -a > $work/stty-after.txt"
wait_for_alternate_screen
[ "$(pane_flag cursor_flag)" = 0 ] || fail "the cursor is shown in graphics mode"
sleep 0.3
tmux -L "$tmux_socket" send-keys C-c
wait_until_finished "Ctrl-C did not end the program"
[ "$(pane_flag alternate_on)" = 0 ] || fail "the alternate screen was left on"
[ "$(pane_flag cursor_flag)" = 1 ] || fail "the cursor was left hidden"
diff -q "$work/stty-before.txt" "$work/stty-after.txt" >/dev/null ||
  fail "terminal settings changed: $(diff "$work/stty-before.txt" "$work/stty-after.txt")"
grep -q -- " echo " "$work/stty-after.txt" && grep -q -- " icanon " "$work/stty-after.txt" ||
  fail "echo or canonical mode left off"

finish
