#!/usr/bin/env bash
# xfce4-terminal (VTE), TAVIK_TERMINAL at auto: VTE reports no pixel size with the window size
# and does not answer the cell-size query, but it tells its text area in pixels; from that the
# viewer takes the cell size, so that the picture (in symbols, VTE showing no images) is 4:3
# within a cell. A key ends the wait, no answer reaches the shell.
set -u
tavik="$1"
here="$(dirname "$0")"
# shellcheck source=tests/e2e/x_helpers.sh
. "$here/x_helpers.sh"

start_x
start_window_manager
# A picture of one colour, light magenta, from ImageMagick's built-in solid colour.
convert -size 640x200 xc:'#ff55ff' "GIF87:$work/magenta.gif"
viewer="env -u TAVIK_TERMINAL TAVIK_DISPLAY=terminal TAVIK_AUDIO=none $tavik $work/magenta.gif"
xfce4-terminal --disable-server --geometry 100x30+0+0 -x bash -c "$(inside_terminal "$viewer")" \
  >"$work/vte.log" 2>&1 &
x_pids+=($!)
window="$(find_window xfce4-terminal)"
[ -n "$window" ] || { fail "xfce4-terminal did not start: $(tail -3 "$work/vte.log")"; finish; }
result=""
for _ in $(seq 40); do
  sleep 0.5
  screenshot "$window" "$work/screen.png" || continue
  result="$(/usr/bin/python3 "$here/box_shape.py" "$work/screen.png" 255,85,255 10)"
  [ "$result" = ok ] && break
done
[ "$result" = ok ] || fail "the picture: $result"
grep -q $'\e\\[14t' "$work/recording.txt" || fail "the text area was not asked"
press_q_until_done windowactivate --sync "$window"
grep -q "G.I.F.- Graphics Interchange Format" "$work/recording.txt" || fail "no closing banner"

finish
