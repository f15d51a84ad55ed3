#!/usr/bin/env bash
# The window fits the desktop's usable area with its decorations, the next step of 320 by 240
# down where the larger one would not. On X11: openbox on a 1280 by 980 screen, where 1280 by
# 960 would leave no room for the frame: 960 by 720, the framed window centred on the screen,
# also where the manager tells its frame only after the viewer has stopped waiting for it.
# On Wayland: weston (its X11 back end, inside Xvfb) with its panel on a 1280 by 1024 output,
# where the window with the title bar that libdecor draws lies wholly below the panel, wherever
# weston places it. A key ends each.
set -u
tavik="$1"
samples="$2"
here="$(dirname "$0")"
# shellcheck source=tests/e2e/x_helpers.sh
. "$here/x_helpers.sh"

start_x 1280x980x24
# The window manager first, as on a desktop.
start_window_manager
wm_pid="${x_pids[-1]}"

# check_x11_window LABEL: the viewer's window, sized and centred as above; a key ends it.
check_x11_window() {
  window="$(find_window tavik)"
  if [ -z "$window" ]; then
    fail "x11, $1: no window appeared"
    return
  fi
  # The window manager's frame, any move and a size taken again take a moment, the longer on
  # a loaded machine; the window is found again each time, until it has the size it should.
  geometry=""
  for _ in $(seq 20); do
    sleep 1
    window="$(find_window tavik)"
    [ -n "$window" ] && geometry="$(timeout 5 xwininfo -id "$window" 2>/dev/null)" &&
      grep -q "Width: *960$" <<<"$geometry" && grep -q "Height: *720$" <<<"$geometry" && break
  done
  x="$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$geometry")"
  y="$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$geometry")"
  width="$(sed -n 's/^ *Width: *//p' <<<"$geometry")"
  height="$(sed -n 's/^ *Height: *//p' <<<"$geometry")"
  read -r frame_left frame_right frame_top frame_bottom < <(timeout 5 xprop -id "$window" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
  [ "${width}x${height}" = 960x720 ] ||
    fail "x11, $1: the window is ${width}x${height}, framed by $frame_left $frame_right $frame_top $frame_bottom; the viewer said: $(cat "$work/x11.err")"
  [ $((y - frame_top)) -ge 0 ] && [ $((y + height + frame_bottom)) -le 980 ] ||
    fail "x11, $1: the framed window, rows $((y - frame_top)) to $((y + height + frame_bottom)), leaves the screen"
  # Centred: as much room left of the frame as right of it, and above as below, within a pixel.
  room_x=$(((x - frame_left) - (1280 - (x + width + frame_right))))
  room_y=$(((y - frame_top) - (980 - (y + height + frame_bottom))))
  [ "${room_x#-}" -le 1 ] && [ "${room_y#-}" -le 1 ] ||
    fail "x11, $1: the framed window at ($((x - frame_left)), $((y - frame_top))) is not centred"
  timeout 10 xdotool keydown --window "$window" space 2>/dev/null
  timeout 10 xdotool keyup space
  timeout 10 tail --pid="$pid" -f /dev/null || fail "x11, $1: a key did not end the viewing"
}

TAVIK_AUDIO=none "$tavik" "$samples/bars.gif" </dev/null >/dev/null 2>"$work/x11.err" &
pid=$!
check_x11_window "a manager that answers"
kill "$pid" 2>/dev/null

# A manager that tells the frame only long after the viewer has given up waiting for it (a
# loaded machine): the window is sized again for the frame that it gets.
kill -STOP "$wm_pid"
TAVIK_AUDIO=none "$tavik" "$samples/bars.gif" </dev/null >/dev/null 2>"$work/x11.err" &
pid=$!
sleep 5
kill -CONT "$wm_pid"
check_x11_window "a manager that answers late"
kill "$pid" 2>/dev/null

start_x
start_weston || finish
sleep 2  # its shell: the panel and the background

env -u DISPLAY XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=tavik-test SDL_VIDEODRIVER=wayland \
  TAVIK_AUDIO=none "$tavik" "$samples/bars.gif" </dev/null >"$work/out.txt" 2>"$work/err.txt" &
pid=$!

# Where the window is on weston's output: its content by the first bar's blue, and the title
# bar's dark rows right above it. Prints "top title_rows bottom" or what is wrong.
measure() {
  /usr/bin/python3 - "$1" <<'PYTHON'
import sys
from PIL import Image
shot = Image.open(sys.argv[1]).convert("RGB").crop((0, 0, 1280, 1024))
pixels = shot.load()
blue = [(x, y) for y in range(0, 1024, 2) for x in range(0, 1280, 2) if pixels[x, y] == (0, 0, 0xAA)]
if not blue:
    print("no picture")
    sys.exit()
left = min(x for x, _ in blue)
top = min(y for _, y in blue)
bottom = max(y for _, y in blue) + 1
while top > 0 and pixels[left, top - 1] == (0, 0, 0xAA):
    top -= 1
while bottom < 1024 and pixels[left, bottom] == (0, 0, 0xAA):
    bottom += 1
title = 0
while top - title > 0 and sum(pixels[left + 4, top - title - 1]) < 60:
    title += 1
print(top, title, bottom)
PYTHON
}

panel=32  # weston's panel, at the top of the output
# Until two screenshots in a row measure the same: weston maps a window with an animation, and
# a loaded machine draws the picture slowly.
result=""
previous=""
for _ in $(seq 60); do
  sleep 0.5
  timeout 10 xwd -root -silent | convert xwd:- "$work/screen.png" 2>/dev/null || continue
  result="$(measure "$work/screen.png")"
  [ "$result" != "no picture" ] && [ "$result" = "$previous" ] && break
  previous="$result"
done
read -r top title bottom <<<"$result"
if [ -z "${bottom:-}" ]; then
  fail "wayland: no window appeared: $result; $(cat "$work/err.txt")"
else
  [ "$title" -ge 16 ] || fail "wayland: no title bar above the window ($title dark rows): is libdecor's plugin there?"
  [ $((top - title)) -ge "$panel" ] || fail "wayland: the title bar reaches under the panel: it starts at row $((top - title))"
  [ $(((bottom - top) % 240)) -eq 0 ] ||
    fail "wayland: the window is cut at the output's bottom: $((bottom - top)) rows of it show"
fi
timeout 10 xdotool mousemove 640 600
timeout 10 xdotool key space
timeout 10 tail --pid="$pid" -f /dev/null || fail "wayland: a key did not end the viewing"
kill "$pid" 2>/dev/null
grep -q "G.I.F.- Graphics Interchange Format" "$work/out.txt" || fail "wayland: no closing banner"

finish
