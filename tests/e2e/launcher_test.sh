#!/usr/bin/env bash
# Started as a desktop launcher starts a program (a session of its own, no terminal, standard
# input /dev/null, output thrown away), under Xvfb with openbox: the window stays until a key
# in it or its closing, a still picture and an animation alike; the desktop entry, launched by
# GIO's launcher, shows a GIF89a animation until a key; the problems of a viewing are shown in
# a message box titled with the file's name, and a clean viewing shows none.
set -u
tavik="$1"
samples="$2"
expected="$3"
entry="$4"
here="$(dirname "$0")"
# shellcheck source=tests/e2e/x_helpers.sh
. "$here/x_helpers.sh"

start_x
start_window_manager

# launch COMMAND...: as a launcher does; the viewer's pid in $launched.
launch() {
  setsid "$@" </dev/null >/dev/null 2>&1 &
  launched=$!
}

# The title of WINDOW as the desktop shows it.
title_of() {
  timeout 5 xprop -id "$1" _NET_WM_NAME 2>/dev/null | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p'
}

# Distinct views of the window, sampled every 0.1 s for 3 s.
views_of() {
  for _ in $(seq 30); do window_dump "$1" | md5sum; sleep 0.1; done | sort -u | wc -l
}

# ends_by NAME HOW: HOW is "key" (space in the window) or "close" (Alt+F4, openbox's close);
# the viewer must end, its window gone.
ends_by() {
  local name="$1" how="$2" window
  window="$(find_window --name "$viewer_title")"
  if [ "$how" = key ]; then
    # Released on the server, not in the window that is gone by then: a key left down there
    # would reach the next window as a press when it gains the focus.
    timeout 10 xdotool keydown --window "$window" space 2>/dev/null
    timeout 10 xdotool keyup space
  else
    timeout 10 xdotool windowactivate --sync "$window" 2>/dev/null
    timeout 10 xdotool key alt+F4
  fi
  # A message box would hold the viewer until dismissed: a clean viewing ends at once.
  timeout 10 tail --pid="$launched" -f /dev/null ||
    fail "$name: the $how did not end the viewing; the focused window: $(title_of "$(xdotool getactivewindow)")"
  kill "$launched" 2>/dev/null
  [ -z "$(windows_named "$viewer_title")" ] || fail "$name: the window stayed open"
}

# A still picture: complete, and still there once the end of standard input has long passed.
launch env TAVIK_AUDIO=none TAVIK_SNAPSHOT="$work/bars.png" "$tavik" "$samples/bars.gif"
window="$(find_window --name "$viewer_title")"
if [ -z "$window" ]; then
  fail "still: no window appeared"
else
  result=""
  for _ in $(seq 40); do
    screenshot "$window" "$work/still.png" &&
      result="$(/usr/bin/python3 "$here/compare_window.py" "$work/still.png" "$expected/bars-plain.png")"
    [ "$result" = 0 ] && break
    sleep 0.5
  done
  [ "$result" = 0 ] || fail "still: the window differs from the expected picture in $result pixels"
  sleep 2
  kill -0 "$launched" 2>/dev/null || fail "still: the viewer ended without a key"
  [ -n "$(windows_named "$viewer_title")" ] || fail "still: the window went"
  ends_by still key
  [ -s "$work/bars.png" ] || fail "still: no snapshot after the key"
fi

# An endless animation plays on until the window is closed.
for image in rose granite wizard; do convert "$image:" -resize '120x80!' "$work/$image.png"; done
convert -delay 20 "$work/rose.png" "$work/granite.png" "$work/wizard.png" -loop 0 "$work/anim.gif"
launch env TAVIK_AUDIO=none TAVIK_GIF89A=show "$tavik" "$work/anim.gif"
window="$(find_window --name "$viewer_title")"
if [ -z "$window" ]; then
  fail "animation: no window appeared"
else
  views="$(views_of "$window")"
  [ "$views" -ge 3 ] || fail "animation: $views distinct views while it plays"
  kill -0 "$launched" 2>/dev/null || fail "animation: the viewer ended without a key"
  ends_by animation close
fi

# The desktop entry, as a desktop launches it for a GIF file chosen in "Open with": the
# animation is GIF89a, and plays until a key.
mkdir "$work/bin"
ln -s "$(realpath "$tavik")" "$work/bin/tavik"
PATH="$work/bin:$PATH" TAVIK_AUDIO=none setsid gio launch "$entry" "$work/anim.gif" \
  </dev/null >"$work/gio.log" 2>&1
window="$(find_window --name "$viewer_title")"
if [ -z "$window" ]; then
  fail "desktop entry: no window appeared: $(cat "$work/gio.log")"
else
  launched="$(timeout 5 xdotool getwindowpid "$window")"
  [ "$(title_of "$window")" = "Tavik - $work/anim.gif" ] || fail "desktop entry: title $(title_of "$window")"
  views="$(views_of "$window")"
  [ "$views" -ge 3 ] || fail "desktop entry: $views distinct views while the animation plays"
  kill -0 "$launched" 2>/dev/null || fail "desktop entry: the viewer ended without a key"
  ends_by "desktop entry" key
fi

# problem_box NAME FILE LINE: the viewer started on FILE (a name inside $work) must end in a
# message box titled "FILE - Tavik" that reads LINE; Return dismisses it and the viewer ends.
problem_box() {
  local name="$1" file="$2" line="$3" box="" found=""
  (cd "$work" && exec setsid env TAVIK_AUDIO=none "$tavik" "$file" </dev/null >/dev/null 2>&1) &
  launched=$!
  for _ in $(seq 100); do
    box="$(timeout 5 xdotool getactivewindow 2>/dev/null)"
    [ -n "$box" ] && [ "$(title_of "$box")" = "$file - Tavik" ] && found=yes && break
    sleep 0.1
  done
  if [ -z "$found" ]; then
    fail "$name: no message box; the focused window: $(title_of "$box")"
    kill "$launched" 2>/dev/null
    return
  fi
  # Its text is drawn, not kept in a property: read it from the window's picture.
  window_dump "$box" | convert xwd:- -resize 300% "$work/$name-box.png"
  tesseract "$work/$name-box.png" - 2>/dev/null | grep -qF "$line" ||
    fail "$name: the box reads: $(tesseract "$work/$name-box.png" - 2>/dev/null)"
  timeout 10 xdotool key Return
  timeout 10 tail --pid="$launched" -f /dev/null || fail "$name: the viewer went on after the box"
  kill "$launched" 2>/dev/null
}
problem_box missing missing.gif "tavik: missing.gif: No such file or directory"
convert rose: "png:$work/photo.gif"
problem_box png-named-gif photo.gif "tavik: photo.gif: not a GIF file"

finish
