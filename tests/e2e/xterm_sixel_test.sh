#!/usr/bin/env bash
# xterm set up for sixels (-ti vt340), TAVIK_TERMINAL at auto: the viewer asks the terminal,
# draws sixels (DCS sequences in what reached the terminal), and the screen shows the picture
# at 4:3, centred in the whole cell area and black around it, in the 16 display colours, also
# after the window is made wider and narrower; a key ends the wait, no answer reaches the shell.
# Also in a window larger than xterm takes sixel images (1,000 pixels a side), and over a slow
# link (100 ms each way), whose answers come long after the questions. The last picture is
# cleared before the alternate screen is left. Plain xterm told that it is kitty
# (TERM=xterm-kitty) answers only Device Attributes: no kitty image is sent to it. Plain xterm
# as it comes (TERM=xterm, which says nothing of 24-bit colour) reads a colour back whole: its
# symbols come in true colour, and never as sextants, which it cannot draw. mlterm, which shows
# sixels too, the same way as xterm.
set -u
tavik="$1"
samples="$2"
here="$(dirname "$0")"
# shellcheck source=tests/e2e/x_helpers.sh
. "$here/x_helpers.sh"

start_x
# Sixel colour registers are set in percent, and xterm shows 67% as 171 and 33% as 84: the
# nearest it can come to 170 and 85.
tolerance=1
viewer="env -u TAVIK_TERMINAL TAVIK_DISPLAY=terminal TAVIK_AUDIO=none $tavik $samples/bars.gif"

# run_in_xterm COLUMNSxROWS [MOST_WIDTH [WIDTHxHEIGHT...]]: in a white xterm (or mlterm, with
# terminal=mlterm), so that any cell the viewer leaves in the terminal's background shows; then
# resized to each WIDTHxHEIGHT in pixels, the picture redrawn to fit every time.
terminal=xterm
run_in_xterm() {
  rm -f "$work/size.txt" "$work/done" "$work/after.bin" "$work/recording.txt"
  if [ "$terminal" = mlterm ]; then
    # shellcheck disable=SC2046  # the command line is words
    mlterm --sb=false -b white -f black --border=2 -g "$1+0+0" -e $(inside_terminal "$viewer") \
      >"$work/xterm.log" 2>&1 &
  else
    xterm -ti vt340 -bg white -fg black -b 2 -geometry "$1+0+0" -e "$(inside_terminal "$viewer")" \
      >"$work/xterm.log" 2>&1 &
  fi
  local xterm_pid=$! window size
  x_pids+=("$xterm_pid")
  window="$(find_window "$terminal")"
  [ -n "$window" ] || { fail "$1: $terminal did not start: $(tail -3 "$work/xterm.log")"; return; }
  # Inside xterm's inner border; sixels keep off the last row, which they would scroll.
  wait_for_picture "$window" 2 "$tolerance" "${2:-0}" 1
  for size in "${@:3}"; do
    resize_window "$window" "${size%x*}" "${size#*x}"
    wait_for_picture "$window" 2 "$tolerance" 0 1
  done
  grep -q $'\eP[0-9;]*q' "$work/recording.txt" || fail "$1: no sixels reached the terminal"
  grep -q $'\e_G' "$work/recording.txt" || fail "$1: the kitty graphics query was not asked"
  timeout 5 xdotool mousemove 100 100  # no window manager: the key goes where the pointer is
  press_q_until_done
  grep -q "G.I.F.- Graphics Interchange Format" "$work/recording.txt" || fail "$1: no closing banner"
  /usr/bin/python3 -c '
import re, sys
data = open(sys.argv[1], "rb").read()
last_image = max(m.end() for m in re.finditer(rb"\x1bP[0-9;]*q", data))
leaving = data.find(b"\x1b[?1049l", last_image)
sys.exit(0 if leaving > 0 and b"\x1b[2J" in data[last_image:leaving] else 1)
' "$work/recording.txt" || fail "$1: the last sixel image is left on the alternate screen"
  # Gone before the next starts, so that its window is not taken for the next one's.
  for _ in $(seq 50); do
    kill -0 "$xterm_pid" 2>/dev/null || break
    sleep 0.1
  done
}

run_in_xterm 100x30 0 900x460 500x420
run_in_xterm 200x75 1000
viewer="/usr/bin/python3 $here/slow_link.py 0.1 $viewer"
run_in_xterm 100x30
viewer="env -u TAVIK_TERMINAL TAVIK_DISPLAY=terminal TAVIK_AUDIO=none $tavik $samples/bars.gif"
# mlterm lists sixels in its Device Attributes and tells no largest image.
terminal=mlterm
run_in_xterm 100x30 0 1200x500 700x560
terminal=xterm

# symbols_in_xterm LABEL TERM SGR: plain xterm, told TERM, draws the picture in symbols in true
# colour (SGR, the colour sequence looked for) and is sent no sextants.
symbols_in_xterm() {
  local label="$1" term="$2" sgr="$3"
  rm -f "$work/done" "$work/after.bin" "$work/recording.txt"
  xterm -geometry 100x30+0+0 -e "$(inside_terminal "env TERM=$term $viewer")" \
    >"$work/xterm.log" 2>&1 &
  x_pids+=($!)
  [ -n "$(find_window xterm)" ] || fail "$label: xterm did not start"
  for _ in $(seq 100); do
    grep -q "$sgr" "$work/recording.txt" 2>/dev/null && break
    sleep 0.1
  done
  grep -q "$sgr" "$work/recording.txt" || fail "$label: no symbols in true colour drawn"
  timeout 5 xdotool mousemove 100 100
  press_q_until_done
  LC_ALL=C grep -q $'\xf0\x9f\xac' "$work/recording.txt" && fail "$label: sextants were sent to xterm"
}
symbols_in_xterm "wrong TERM" xterm-kitty $'\e\[38;2;'
grep -q $'\e_Ga=T' "$work/recording.txt" && fail "wrong TERM: a kitty image was sent to xterm"
symbols_in_xterm "plain xterm" xterm $'\e\[48;2;'

# A mode named in TAVIK_TERMINAL is used without asking anything.
rm -f "$work/done" "$work/after.bin" "$work/recording.txt"
viewer="env TAVIK_TERMINAL=symbols TAVIK_DISPLAY=terminal TAVIK_AUDIO=none $tavik $samples/bars.gif"
xterm -ti vt340 -geometry 100x30+0+0 -e "$(inside_terminal "$viewer")" >"$work/xterm.log" 2>&1 &
x_pids+=($!)
[ -n "$(find_window xterm)" ] || fail "symbols: xterm did not start"
timeout 5 xdotool mousemove 100 100
press_q_until_done
grep -q "G.I.F.- Graphics Interchange Format" "$work/recording.txt" || fail "symbols: no closing banner"
if grep -q -e $'\e_G' -e $'\e\[c' -e $'\eP' "$work/recording.txt"; then
  fail "symbols: the terminal was asked, or sent sixels"
fi

finish
