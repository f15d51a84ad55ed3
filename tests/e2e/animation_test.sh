#!/usr/bin/env bash
# A GIF89a animation with TAVIK_GIF89A=show: headless it plays one round at once and the
# snapshot is its last screen; refused by default; in the terminal (tmux) and in a window
# (Xvfb) it plays until a key, which ends it and brings the closing banner.
set -u
tavik="$1"
here="$(dirname "$0")"
# shellcheck source=tests/e2e/tmux_helpers.sh
. "$here/tmux_helpers.sh"
# shellcheck source=tests/e2e/x_helpers.sh
. "$here/x_helpers.sh"

# Three whole frames, a fifth of a second each, looping for ever; and its last frame alone.
for image in rose granite wizard; do convert "$image:" -resize '120x80!' "$work/$image.png"; done
convert -delay 20 "$work/rose.png" "$work/granite.png" "$work/wizard.png" -loop 0 "$work/anim.gif"
convert "$work/anim.gif[2]" "GIF87:$work/last.gif"

headless() {  # snapshot name, then settings; fails on a viewing that does not end
  local name="$1"; shift
  env TAVIK_DISPLAY=none TAVIK_AUDIO=none TAVIK_SNAPSHOT="$work/$name.png" "$@" \
    timeout 20 "$tavik" "$work/$name.gif" </dev/null >"$work/$name-$#.out" 2>&1 ||
    fail "$name with $*: the viewing did not end"
}
headless anim TAVIK_GIF89A=show
headless last
[ "$(compare -metric AE "$work/anim.png" "$work/last.png" null: 2>&1)" = 0 ] ||
  fail "headless: the snapshot is not the last frame's screen"
grep -q "Error in ReadScreenDesc" "$work/anim-1.out" && fail "shown, yet reported"
headless anim
grep -q "Error in ReadScreenDesc" "$work/anim-0.out" || fail "refused without the message"
[ "$(convert "$work/anim.png" -format '%[fx:maxima]' info:)" = 0 ] || fail "refused, yet drawn"

# Distinct views of the playing animation, sampled every 0.1 s for 3 s by the command given.
views_while_playing() {
  for _ in $(seq 30); do "$@" | md5sum; sleep 0.1; done | sort -u | wc -l
}

start_in_pane 100 30 \
  "TAVIK_DISPLAY=terminal TAVIK_TERMINAL=symbols TAVIK_AUDIO=none TAVIK_GIF89A=show $tavik $work/anim.gif"
wait_for_alternate_screen
views="$(views_while_playing tmux -L "$tmux_socket" capture-pane -e -p)"
[ "$views" -ge 3 ] || fail "terminal: $views distinct views while the animation plays"
tmux -L "$tmux_socket" send-keys q
wait_until_finished "terminal: a key did not end the animation"
[ "$(pane_flag alternate_on)" = 0 ] || fail "terminal: still on the alternate screen"
expect_row 10 "G.I.F.- Graphics Interchange Format"

# Three whole frames of red, green and blue, 30 hundredths each, played once: each reaches the
# terminal in its own colour, the first too, however the redraws of the decoding are paced.
convert -delay 30 -loop 1 -size 64x64 xc:'#aa0000' xc:'#00aa00' xc:'#0000aa' "$work/rgb.gif"
TAVIK_GIF89A=show timeout 60 /usr/bin/python3 "$here/../../scripts/terminal-bytes" \
  --record "$work/rgb.bytes" "$tavik" "$work/rgb.gif" symbols >/dev/null ||
  fail "terminal: the red, green and blue animation did not end"
for colour in "170;0;0" "0;170;0" "0;0;170"; do
  grep -q $'\e\\[48;2;'"$colour"'m' "$work/rgb.bytes" ||
    fail "terminal: the image in $colour was never sent"
done

start_x
# The end of standard input does not end an animation in a window that can be seen.
TAVIK_DISPLAY=window TAVIK_AUDIO=none TAVIK_GIF89A=show \
  "$tavik" "$work/anim.gif" </dev/null >"$work/window.out" 2>"$work/window.err" &
pid=$!
window="$(find_window --name "$viewer_title")"
if [ -z "$window" ]; then
  fail "window: none appeared: $(cat "$work/window.err")"
else
  views="$(views_while_playing window_dump "$window")"
  [ "$views" -ge 3 ] || fail "window: $views distinct views while the animation plays"
  timeout 10 xdotool keydown --window "$window" space 2>/dev/null
  timeout 10 xdotool keyup space 2>/dev/null
  timeout 10 tail --pid="$pid" -f /dev/null || fail "window: a key did not end the animation"
  status=0
  wait "$pid" || status=$?
  [ "$status" -eq 0 ] || fail "window: exit status $status"
  grep -q "G.I.F.- Graphics Interchange Format" "$work/window.out" || fail "window: no closing banner"
fi
kill "$pid" 2>/dev/null

finish
