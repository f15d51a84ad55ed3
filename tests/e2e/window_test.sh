#!/usr/bin/env bash
# The picture in a window under Xvfb: at the key wait the window's content matches the
# snapshot, pixel centre by pixel centre, every window pixel inside an emulated pixel exactly
# and the rest blends of the two it lies between; a key ends the wait, the window closes,
# status 0.
# UTF-8 names show as they are in both title properties, in a UTF-8 locale and in C.
set -u
tavik="$1"
samples="$2"
expected="$3"
here="$(dirname "$0")"
# shellcheck source=tests/e2e/tmux_helpers.sh
. "$here/tmux_helpers.sh"
# shellcheck source=tests/e2e/x_helpers.sh
. "$here/x_helpers.sh"

start_x

# Runs the viewer in a window; the picture must reach the expected snapshot by the key wait.
# The end of standard input never ends a wait on a window that can be seen.
check_window() {
  local name="$1"; shift
  TAVIK_DISPLAY=window TAVIK_AUDIO=none TAVIK_SNAPSHOT="$work/$name.png" \
    "$tavik" "$@" </dev/null >"$work/$name.out" 2>"$work/$name.err" &
  local pid=$! window="" title=""
  window="$(find_window --name "$viewer_title")"
  if [ -z "$window" ]; then
    fail "$name: no window appeared: $(cat "$work/$name.err")"
    kill "$pid" 2>/dev/null
    return
  fi
  title="$(timeout 5 xdotool getwindowname "$window")"
  [ "$title" = "Tavik - $1" ] || fail "$name: title $title"
  local result=""
  for _ in $(seq 40); do  # until the picture is complete, 20 s at most
    screenshot "$window" "$work/$name-window.png" || continue
    result="$(/usr/bin/python3 "$here/compare_window.py" "$work/$name-window.png" "$expected/$name.png")"
    [ "$result" = "0" ] && break
    sleep 0.5
  done
  [ "$result" = "0" ] || fail "$name: the window differs from the expected snapshot in $result pixels"
  # Between the centres (1280 by 960 here, 4.8 window rows to a screen row): exact inside every
  # emulated pixel, blends only where two meet.
  result="$(/usr/bin/python3 "$here/compare_window.py" --every-pixel "$work/$name-window.png" "$expected/$name.png")"
  [ "${result%% *}" = "0" ] ||
    fail "$name: ${result%% *} window pixels are neither their emulated pixel's colour nor a blend at a seam"
  timeout 10 xdotool keydown --window "$window" space 2>/dev/null
  # Released on the server: the window may be gone by then, and a key left down would reach
  # the next window.
  timeout 10 xdotool keyup space 2>/dev/null
  local status=0
  timeout 10 tail --pid="$pid" -f /dev/null || fail "$name: the key did not end the wait"
  wait "$pid" || status=$?
  [ "$status" -eq 0 ] || fail "$name: exit status $status"
  [ -z "$(windows_named "$viewer_title")" ] || fail "$name: the window stayed open"
  result="$(/usr/bin/python3 "$here/compare_window.py" "$work/$name-window.png" "$work/$name.png")"
  [ "$result" = "0" ] || fail "$name: the window differs from its own snapshot in $result pixels"
  grep -q "G.I.F.- Graphics Interchange Format" "$work/$name.out" || fail "$name: no closing banner"
}

check_window wizard-c "$samples/wizard.gif" -c
check_window bars-plain "$samples/bars.gif"

# The title in both of X11's properties, read as a UTF-8 desktop reads them.
title_property() {
  LANG=C.UTF-8 LC_ALL=C.UTF-8 timeout 5 xprop -id "$1" "$2" | sed -n 's/^[^=]*= "\(.*\)"$/\1/p'
}

# check_title LOCALE FILE EXPECTED: the viewer run in LOCALE titles its window EXPECTED in
# _NET_WM_NAME and WM_NAME alike; EXPECTED is as xprop prints it, so a grep pattern.
check_title() {
  local locale="$1" file="$2" expected="$3" window="" property value
  env -u LC_ALL -u LC_CTYPE LANG="$locale" TAVIK_DISPLAY=window TAVIK_AUDIO=none "$tavik" "$file" \
    </dev/null >/dev/null 2>&1 &
  local pid=$!
  window="$(find_window --name "$viewer_title")"
  if [ -z "$window" ]; then
    fail "title in $locale: no window appeared for $file"
  else
    for property in _NET_WM_NAME WM_NAME; do
      value="$(title_property "$window" "$property")"
      grep -qx -- "$expected" <<<"$value" || fail "title in $locale: $property is [$value]"
    done
  fi
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
}
unicode="$work/my photo – ünïcode 🌹.gif"
control="$work/$(printf 'esc\033[31m.gif')"
cp "$samples/rose.gif" "$unicode"
cp "$samples/rose.gif" "$control"
for locale in C.UTF-8 C; do
  check_title "$locale" "$unicode" "Tavik - $unicode"
  # The escape is written out (xprop doubles the backslash of a UTF-8 string).
  check_title "$locale" "$control" "Tavik - $work/esc\\\\\{1,2\}x1b\[31m\.gif"
done

# Ends a viewing from outside while it runs: ACTION is "destroy" (another program destroys
# the window, as xdotool windowclose does) or "escape" (Escape pressed in the window). The
# picture comes from a pipe fed slowly, about 10 s in all, unless FILE is a regular file.
check_ended_from_outside() {
  local name="$1" action="$2" file="$3" source="${4:-}" window="" status=0 writer=""
  if [ -p "$file" ]; then
    python3 "$here/slow_writer.py" "$file" "$source" 1000 0.25 &
    writer=$!
  fi
  TAVIK_DISPLAY=window TAVIK_AUDIO=none "$tavik" "$file" \
    </dev/null >"$work/$name.out" 2>"$work/$name.err" &
  local pid=$!
  window="$(find_window --name "$viewer_title")"
  [ -n "$window" ] || fail "$name: no window appeared"
  sleep 1
  if [ "$action" = destroy ]; then
    timeout 10 xdotool windowclose "$window" 2>/dev/null
  else
    timeout 10 xdotool keydown --window "$window" Escape 2>/dev/null
    timeout 10 xdotool keyup Escape 2>/dev/null
  fi
  timeout 5 tail --pid="$pid" -f /dev/null || fail "$name: the viewing did not end at once"
  kill "$pid" 2>/dev/null
  wait "$pid" || status=$?
  [ "$status" -eq 0 ] || fail "$name: exit status $status: $(cat "$work/$name.err")"
  grep -q "G.I.F.- Graphics Interchange Format" "$work/$name.out" || fail "$name: no closing banner"
  [ -s "$work/$name.err" ] && fail "$name: standard error: $(cat "$work/$name.err")"
  [ -n "$writer" ] && wait "$writer"
}
mkfifo "$work/slow.gif"
check_ended_from_outside destroyed-at-key-wait destroy "$samples/rose.gif"
check_ended_from_outside destroyed-while-decoding destroy "$work/slow.gif" "$samples/wizard.gif"
check_ended_from_outside escape-while-decoding escape "$work/slow.gif" "$samples/wizard.gif"

# Started from a terminal: keys typed there while the window is open neither echo nor reach
# the shell afterwards, and the first one ends the wait as a key in the window does.
start_in_pane 80 25 "DISPLAY=$DISPLAY TAVIK_DISPLAY=window TAVIK_AUDIO=none $tavik $samples/rose.gif; \
  read -r -t 1 rest; echo \"left=[\$rest]\""
window="$(find_window --name "$viewer_title")"
[ -n "$window" ] || fail "terminal-started: no window appeared"
sleep 1
tmux -L "$tmux_socket" send-keys "echo typed-in-the-terminal" Enter
wait_until_finished "a key typed in the terminal did not end the window's wait"
pane="$(tmux -L "$tmux_socket" capture-pane -p)"
grep -q "typed-in-the-terminal" <<<"$pane" && fail "keys typed in the terminal were echoed or run: $pane"
grep -q "left=\[\]" <<<"$pane" || fail "keys typed in the terminal reached the shell: $pane"
[ -z "$(windows_named "$viewer_title")" ] || fail "terminal-started: the window stayed open"

finish
