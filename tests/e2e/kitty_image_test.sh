#!/usr/bin/env bash
# kitty, TAVIK_TERMINAL at auto: the viewer asks the terminal and draws a kitty image, which
# shows the picture at 4:3, centred in every row and column, black around it in a white kitty,
# in exactly the 16 display colours, also after the window is made wider and narrower; a key
# ends the wait, no answer reaches the shell. With TERM unset, kitty is asked all the same and
# shows its image. kitty draws nothing under Xvfb without a window manager, and needs Mesa's
# software renderer there.
set -u
tavik="$1"
samples="$2"
here="$(dirname "$0")"
# shellcheck source=tests/e2e/x_helpers.sh
. "$here/x_helpers.sh"

start_x
start_window_manager
viewer="env -u TAVIK_TERMINAL TAVIK_DISPLAY=terminal TAVIK_AUDIO=none $tavik $samples/bars.gif"
start_kitty tavik-test "$(inside_terminal "$viewer")"
window="$(find_window tavik-test)"
[ -n "$window" ] || { fail "kitty did not start: $(tail -3 "$work/kitty.log")"; finish; }
wait_for_picture "$window" 0 0
for size in 1100x500 600x500; do
  resize_window "$window" "${size%x*}" "${size#*x}"
  wait_for_picture "$window" 0 0
done
grep -q $'\e_Ga=T,f=100,' "$work/recording.txt" || fail "no kitty PNG image reached the terminal"
press_q_until_done windowactivate --sync "$window"
grep -q "G.I.F.- Graphics Interchange Format" "$work/recording.txt" || fail "no closing banner"

rm -f "$work/done" "$work/after.bin" "$work/recording.txt" "$work/size.txt"
start_kitty tavik-unset "$(inside_terminal "env -u TERM $viewer")"
window="$(find_window tavik-unset)"
[ -n "$window" ] || { fail "TERM unset: kitty did not start: $(tail -3 "$work/kitty.log")"; finish; }
wait_for_picture "$window" 0 0
press_q_until_done windowactivate --sync "$window"
grep -q $'\e_Ga=T,f=100,' "$work/recording.txt" || fail "TERM unset: no kitty image"

finish
