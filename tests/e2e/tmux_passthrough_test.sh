#!/usr/bin/env bash
# tmux 3.3 with allow-passthrough on, inside xterm set up for sixels and inside kitty,
# TAVIK_TERMINAL at auto: the viewer asks the terminal outside through tmux and draws its
# images wrapped for tmux, so the pane shows the picture at 4:3, centred, black around it, in
# the 16 display colours; again after tmux shows the pane anew (with focus events on in xterm,
# with tmux's default of none in kitty); kitty's picture goes while another tmux window is in
# front; a key ends the wait, no answer reaches the shell.
set -u
tavik="$1"
samples="$2"
here="$(dirname "$0")"
# shellcheck source=tests/e2e/x_helpers.sh
. "$here/x_helpers.sh"

start_x
start_window_manager
tmux_socket="tavik-passthrough-$$"
printf 'set -g allow-passthrough on\nset -g focus-events on\n' >"$work/tmux.conf"
printf 'set -g allow-passthrough on\n' >"$work/tmux-no-focus.conf"
# The terminal outside answers through tmux before the viewer starts: its own questions are
# what is tested, not how soon a terminal just started on a loaded machine answers.
ready="/usr/bin/python3 $(cd "$here" && pwd)/outer_terminal_ready.py"
viewer="$ready; env -u TAVIK_TERMINAL TAVIK_DISPLAY=terminal TAVIK_AUDIO=none $tavik $samples/bars.gif"
inside_tmux="tmux -L $tmux_socket -f $work/tmux.conf new-session '$(inside_terminal "$viewer")'"

# The pixels of a screenshot in the display's colours other than black, white and the greys.
picture_pixels() {
  /usr/bin/python3 -c '
import sys
from PIL import Image
colours = {(0, 0, 170), (0, 170, 0), (0, 170, 170), (170, 0, 0), (170, 0, 170), (170, 85, 0),
           (85, 85, 255), (85, 255, 85), (85, 255, 255), (255, 85, 85), (255, 85, 255),
           (255, 255, 85)}
print(sum(1 for pixel in Image.open(sys.argv[1]).convert("RGB").getdata() if pixel in colours))
' "$1"
}

# check_terminal NAME CLASS BORDER TOLERANCE KEPT_ROWS IMAGE_START: the terminal just started.
check_terminal() {
  local window
  window="$(find_window "$2")"
  [ -n "$window" ] || { fail "$1: did not start: $(tail -3 "$work/$1.log")"; return; }
  wait_for_picture "$window" "$3" "$4" 0 "$5"
  grep -q $'\ePtmux;\e\e\[[0-9;]*H\e\e'"$6" "$work/recording.txt" || fail "$1: no image wrapped for tmux"
  # Another window in front, then the viewer's again: tmux redraws the pane as text, the
  # viewer draws the picture again.
  tmux -L "$tmux_socket" new-window 'sleep 30'
  sleep 1
  if [ "$1" = kitty ]; then
    screenshot "$window" "$work/hidden.png"
    [ "$(picture_pixels "$work/hidden.png")" -lt 100 ] ||
      fail "$1: the picture stays over the other tmux window"
  fi
  tmux -L "$tmux_socket" select-window -t 0
  wait_for_picture "$window" "$3" "$4" 0 "$5"
  press_q_until_done windowactivate --sync "$window"
  grep -q "G.I.F.- Graphics Interchange Format" "$work/recording.txt" || fail "$1: no closing banner"
  tmux -L "$tmux_socket" kill-server 2>/dev/null
}

rm -f "$work/done" "$work/after.bin" "$work/recording.txt" "$work/size.txt"
xterm -ti vt340 -bg white -fg black -b 2 -geometry 100x30+0+0 -e "$inside_tmux" \
  >"$work/xterm.log" 2>&1 &
x_pids+=($!)
# Sixel colour registers are set in whole percent: xterm shows 170 as 171 and 85 as 84.
check_terminal xterm xterm 2 1 1 'Pq'

rm -f "$work/done" "$work/after.bin" "$work/recording.txt" "$work/size.txt"
inside_tmux="tmux -L $tmux_socket -f $work/tmux-no-focus.conf new-session '$(inside_terminal "$viewer")'"
start_kitty tavik-test "$inside_tmux"
check_terminal kitty tavik-test 0 0 0 '_Ga=T'

finish
