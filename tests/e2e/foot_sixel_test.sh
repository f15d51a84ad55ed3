#!/usr/bin/env bash
# foot, a Wayland terminal that shows sixels, in weston (its X11 back end, inside Xvfb),
# TAVIK_TERMINAL at auto: the viewer asks the terminal, draws sixels, and the screen shows the
# picture at 4:3, centred in the whole cell area and black around it, in the 16 display
# colours, also after the window is made wider and narrower; a key ends the wait, no answer
# reaches the shell. The window is resized live, while the picture shows, as a user of
# weston's desktop shell does it: a double click on foot's title bar maximizes it (wider than
# it started: a tall window becomes a wide one), another gives it its first size again.
# weston draws its own pointer into its output: it is kept on the panel, off the window. And
# weston follows the X pointer by its moves from where it entered weston's X window: the screen
# is wider than weston's output, and the pointer enters the output anew for every click.
set -u
tavik="$1"
samples="$2"
here="$(dirname "$0")"
# shellcheck source=tests/e2e/x_helpers.sh
. "$here/x_helpers.sh"

start_x 1400x1024x24
start_weston || finish
window="$(find_window weston)"
[ -n "$window" ] || { fail "weston's window did not show"; finish; }

# White, so that any cell the viewer leaves in the terminal's background shows; no padding, so
# that the cell area starts right under the title bar, which is a green of its own to be found
# by.
title_bar=00ff00
cat >"$work/foot.ini" <<INI
pad=0x0
[colors]
background=ffffff
foreground=000000
[csd]
preferred=client
color=ff$title_bar
INI

# The title bar's left end and its bottom, in the weston output's SCREENSHOT: the cell area's
# top left corner. Prints nothing if no window shows.
title_bar() {
  /usr/bin/python3 - "$1" "$title_bar" <<'PYTHON'
import sys
from PIL import Image, ImageChops
red, green, blue = Image.open(sys.argv[1]).convert("RGB").split()
want = bytes.fromhex(sys.argv[2])
masks = [channel.point(lambda v, w=w: 255 if v == w else 0) for channel, w in zip((red, green, blue), want)]
found = ImageChops.multiply(ImageChops.multiply(masks[0], masks[1]), masks[2]).getbbox()
if found:
    print(found[0], found[1], found[3])
PYTHON
}

cell_area_origin() {
  local left top bottom
  read -r left top bottom < <(title_bar "$1") && echo "$left $bottom"
}

# Moves the pointer to X, Y in weston's output, entering it from outside.
point_at() {
  timeout 5 xdotool mousemove 1350 10 sleep 0.1 mousemove "$1" "$2" sleep 0.2
}

# Double-clicks foot's title bar, which maximizes the window or gives it back its size, and
# waits for the cell area to change size: to more columns if WHICH is wider, else fewer.
toggle_maximized() {
  local before left top bottom columns
  before="$(cat "$work/size.txt")"
  screenshot "$window" "$work/screen.png"
  read -r left top bottom < <(title_bar "$work/screen.png") || { fail "$1: no title bar"; return; }
  point_at $((left + 60)) $(((top + bottom) / 2))
  timeout 5 xdotool click --repeat 2 --delay 80 1
  point_at 640 10
  wait_for_new_size "$before" || { fail "$1: the window did not change size"; return; }
  read -r _ columns _ <"$work/size.txt"
  if [ "$1" = wider ]; then
    [ "$columns" -gt "$(cut -d' ' -f2 <<<"$before")" ] || fail "$1: $columns columns, not more"
  else
    [ "$columns" -lt "$(cut -d' ' -f2 <<<"$before")" ] || fail "$1: $columns columns, not fewer"
  fi
}

viewer="env -u TAVIK_TERMINAL TAVIK_DISPLAY=terminal TAVIK_AUDIO=none $tavik $samples/bars.gif"
point_at 640 10
env -u DISPLAY XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=tavik-test foot -c "$work/foot.ini" \
  --window-size-pixels=500x700 bash -c "$(inside_terminal "$viewer")" >"$work/foot.log" 2>&1 &
x_pids+=($!)
# Sixel colour registers are set in percent: 170 may show as 171 and 85 as 84. Sixels keep off
# the last row, which they would scroll, and so off the first.
wait_for_picture "$window" 0 1 0 1
toggle_maximized wider
wait_for_picture "$window" 0 1 0 1
toggle_maximized narrower
wait_for_picture "$window" 0 1 0 1
grep -q $'\eP[0-9;]*q' "$work/recording.txt" || fail "no sixels reached the terminal"
press_q_until_done
grep -q "G.I.F.- Graphics Interchange Format" "$work/recording.txt" || fail "no closing banner"

finish
