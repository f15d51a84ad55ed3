#!/usr/bin/env bash
# Started as a desktop launcher starts a program (a session of its own, no terminal, standard
# input /dev/null, output thrown away), under Xvfb with openbox: the window stays until a key
# in it or its closing, a still picture and an animation alike; the desktop entry, launched by
# GIO's launcher, shows a GIF89a animation until a key; the problems of a viewing are shown in
# a message box titled with the file's name, no wider than 640 pixels and in plain words, and
# a clean viewing shows none; a problem after a picture was drawn leaves the picture beside the
# box, one before shows no window; a viewer killed while its box is up takes the box with it.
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
  [ "$(title_of "$window")" = "anim.gif - Tavik" ] || fail "desktop entry: title $(title_of "$window")"
  views="$(views_of "$window")"
  [ "$views" -ge 3 ] || fail "desktop entry: $views distinct views while the animation plays"
  kill -0 "$launched" 2>/dev/null || fail "desktop entry: the viewer ended without a key"
  ends_by "desktop entry" key
fi

# Waits (10 s at most) for the focused window to be a dialog titled TITLE and prints its id.
find_box() {
  local box=""
  for _ in $(seq 100); do
    box="$(timeout 5 xdotool getactivewindow 2>/dev/null)"
    [ -n "$box" ] && [ "$(title_of "$box")" = "$1" ] &&
      timeout 5 xprop -id "$box" _NET_WM_WINDOW_TYPE | grep -q DIALOG && echo "$box" && return
    sleep 0.1
  done
}

# The text of the box BOX, read from its picture (it is drawn, not kept in a property).
box_text() {
  window_dump "$1" | convert xwd:- -resize 300% "$work/box.png"
  tesseract "$work/box.png" - 2>/dev/null
}

# problem_box NAME FILE LINE [KEPT [ABSENT]]: the viewer started on FILE (a path inside $work,
# or an absolute one) must end in a message box titled "NAME-OF-FILE - Tavik" that reads LINE,
# and nothing that the pattern ABSENT matches, and fits in 640 pixels across; with KEPT, the
# window stays beside it showing a picture (some pixels not black), else no window shows at all. Return dismisses the box, the window goes
# with it and the viewer ends.
problem_box() {
  local name="$1" file="$2" line="$3" kept="${4:-}" absent="${5:-}" box="" text width windows
  (cd "$work" && exec setsid env TAVIK_AUDIO=none "$tavik" "$file" </dev/null >/dev/null 2>&1) &
  launched=$!
  box="$(find_box "${file##*/} - Tavik")"
  if [ -z "$box" ]; then
    fail "$name: no message box; the focused window: $(title_of "$(xdotool getactivewindow)")"
    kill "$launched" 2>/dev/null
    return
  fi
  text="$(box_text "$box")"
  grep -qF "$line" <<<"$(tr '\n' ' ' <<<"$text")" || fail "$name: the box reads: $text"
  if [ -n "$absent" ] && grep -qE "$absent" <<<"$text"; then
    fail "$name: the box holds '$absent': $text"
  fi
  width="$(timeout 5 xwininfo -id "$box" | sed -n 's/^ *Width: *//p')"
  [ "$width" -le 640 ] || fail "$name: the box is $width pixels wide"
  windows="$(timeout 5 xdotool search --onlyvisible --class '^tavik$' 2>/dev/null)"
  if [ -n "$kept" ]; then
    if [ -z "$windows" ]; then
      fail "$name: no window beside the box"
    else
      window_dump "$(head -1 <<<"$windows")" >"$work/kept.xwd"
      [ "$(convert "xwd:$work/kept.xwd" -format '%[fx:maxima]' info:)" != 0 ] ||
        fail "$name: the window beside the box shows nothing"
    fi
  else
    [ -z "$windows" ] || fail "$name: a window showed beside the box, with nothing drawn"
  fi
  timeout 10 xdotool key Return
  timeout 10 tail --pid="$launched" -f /dev/null || fail "$name: the viewer went on after the box"
  [ -z "$(timeout 5 xdotool search --onlyvisible --class '^tavik$' 2>/dev/null)" ] ||
    fail "$name: the window stayed after the box"
  kill "$launched" 2>/dev/null
}
problem_box missing missing.gif "tavik: missing.gif: No such file or directory"
convert rose: "png:$work/photo.gif"
problem_box png-named-gif photo.gif "tavik: photo.gif: not a GIF file"
head -c 3000 "$samples/wizard.gif" >"$work/cut.gif"
problem_box truncated cut.gif "tavik: cut.gif: the file ends" kept
# A GIF89a still in a folder of 90 characters, opened without the desktop entry's setting: the
# box says in plain words where the desktop shows it, and no shell command.
folder="$work/$(printf 'long-folder-name-%.0s' $(seq 5))x"
mkdir -p "$folder"
convert rose: "$folder/still.gif"
problem_box gif89a-still "$folder/still.gif" "Open with" "" "TAVIK_GIF89A|convert"

# Killed while its box is up (TERM, or KILL), the viewer takes the box with it: no box stays on
# the screen, and no process of it is left.
for signal in TERM KILL; do
  (cd "$work" && exec setsid env TAVIK_AUDIO=none "$tavik" cut.gif </dev/null >/dev/null 2>&1) &
  launched=$!
  box="$(find_box "cut.gif - Tavik")"
  if [ -z "$box" ]; then
    fail "killed by $signal: no message box came"
    kill "$launched" 2>/dev/null
    continue
  fi
  kill "-$signal" "$launched"
  for _ in $(seq 50); do
    timeout 5 xwininfo -id "$box" >/dev/null 2>&1 || break
    sleep 0.1
  done
  timeout 5 xwininfo -id "$box" >/dev/null 2>&1 && fail "killed by $signal: the box stayed on the screen"
  left=""
  for process in $(pgrep -f -- "$tavik cut.gif"); do
    [ "$(awk '{print $3}' "/proc/$process/stat" 2>/dev/null)" = Z ] || left="$left $process"
  done
  [ -z "$left" ] || fail "killed by $signal: processes were left:$left"
done

finish
