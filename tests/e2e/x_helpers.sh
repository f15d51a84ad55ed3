# shellcheck shell=bash
# Helpers for end-to-end tests under an X server of their own, the only place where the tests
# start one and find windows: start_x starts Xvfb on a free display number (1280 by 1024, or
# the screen given as WIDTHxHEIGHTxDEPTH); start_window_manager starts openbox; find_window
# waits for a window; screenshot takes a window's content as a PNG; and the helpers for real
# terminals run the viewer inside one. $work is the test's scratch folder. At the end the
# programs in x_pids (the X server, the window manager, and what a test adds) are killed, and
# so is the tmux server of tmux_helpers.sh when a test uses both: source this file after that
# one, whose trap this one's replaces.

work="$(mktemp -d)"
x_pids=()
# shellcheck disable=SC2154  # tmux_socket: set by tmux_helpers.sh, in a test that uses it
trap '[ -z "${tmux_socket:-}" ] || tmux -L "$tmux_socket" kill-server 2>/dev/null
  kill "${x_pids[@]}" 2>/dev/null; rm -rf "$work"' EXIT
# shellcheck source=tests/e2e/checks.sh
. "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

# Prints the display number that an Xvfb started with -displayfd writes to FILE once it takes
# connections, waiting 60 s at most (a first start on a loaded machine compiles its keymap
# and can take seconds); false if none came.
display_number() {
  for _ in $(seq 600); do
    if [ -s "$1" ]; then
      head -1 "$1"
      return 0
    fi
    sleep 0.1
  done
  return 1
}

start_x() {
  # Xvfb picks a free display number itself, so that tests side by side never share one;
  # -noreset keeps it from starting anew whenever its last client goes, refusing a viewer that
  # connects just then. A file of its own for each server's number, as an earlier server's
  # could be read before the new one empties it.
  local file="$work/display-${#x_pids[@]}"
  Xvfb -displayfd 3 -screen 0 "${1:-1280x1024x24}" -nolisten tcp -noreset 3>"$file" \
    >"$work/xvfb.log" 2>&1 &
  x_pids+=($!)
  local number
  number="$(display_number "$file")" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  DISPLAY=":$number"
  export DISPLAY
}

# Starts openbox and waits (10 s at most) until it manages the screen: a window mapped while it
# is still starting may be left unmapped.
start_window_manager() {
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  x_pids+=($!)
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return
    sleep 0.1
  done
  fail "openbox did not start: $(tail -3 "$work/openbox.log")"
}

# Starts weston's X11 back end on the X server, a 1280 by 1024 output, its Wayland socket
# tavik-test in $runtime; false, with the failure told, when the socket does not come.
start_weston() {
  runtime="$work/runtime"
  mkdir -m 700 "$runtime"
  XDG_RUNTIME_DIR="$runtime" weston --backend=x11-backend.so --width=1280 --height=1024 \
    --socket=tavik-test --idle-time=0 >"$work/weston.log" 2>&1 &
  x_pids+=($!)
  for _ in $(seq 300); do [ -S "$runtime/tavik-test" ] && return 0; sleep 0.1; done
  fail "weston did not start: $(tail -3 "$work/weston.log")"
  return 1
}

# start_kitty CLASS COMMAND: kitty (Mesa's software GL) at 100 by 30 cells, white around the
# cells, its window of class CLASS running the shell command line COMMAND; kitty's messages in
# kitty.log, and kitty among the programs killed at the end.
start_kitty() {
  LIBGL_ALWAYS_SOFTWARE=1 kitty --config NONE -o placement_strategy=top-left \
    -o window_padding_width=0 -o background=#ffffff -o remember_window_size=no \
    -o initial_window_width=100c -o initial_window_height=30c --class "$1" \
    bash -c "$2" >"$work/kitty.log" 2>&1 &
  x_pids+=($!)
}

# window_dump WINDOW: the window's content as xwd writes it, on standard output; a view that
# can be told from another by its bytes, where a PNG would carry the time it was made. xwd
# rather than import, which can hang waiting on the server; never waiting long either way.
window_dump() {
  timeout 10 xwd -id "$1" -nobdrs -silent
}

# screenshot WINDOW FILE.png
screenshot() {
  window_dump "$1" >"$work/screen.xwd" && timeout 10 convert "xwd:$work/screen.xwd" "$2"
}

# The titles of the viewer's windows, as a pattern for find_window --name and windows_named.
# shellcheck disable=SC2034  # used by the tests that source this file
viewer_title=' - Tavik$'

# windows_named PATTERN: the ids of the windows whose title matches PATTERN, mapped or not, now.
windows_named() {
  timeout 5 xdotool search --name "$1" 2>/dev/null
}

# find_window CLASS, or find_window --name PATTERN: waits (30 s at most: a terminal, or the
# viewer's video, starts slowly on a loaded machine) for a visible window of CLASS, or any
# window whose title matches PATTERN, and prints its id; nothing if none came.
find_window() {
  local window=""
  for _ in $(seq 300); do
    if [ "$1" = --name ]; then
      window="$(windows_named "$2" | head -1)"
    else
      window="$(timeout 5 xdotool search --onlyvisible --class "$1" 2>/dev/null | head -1)"
    fi
    [ -n "$window" ] && break
    sleep 0.1
  done
  echo "$window"
}

# The command lines that run inside the terminal: the terminal's size, kept up to date in
# size.txt until all is done, then the viewer under script (recording what reaches the
# terminal), then whatever the terminal still sends to the shell in the second after the
# viewer has ended; then a mark that all is done.
inside_terminal() {
  local viewer="$1"
  cat >"$work/size.py" <<'SIZE'
import fcntl, os, struct, sys, termios, time
size_path, done_path = sys.argv[1:3]
terminal = os.open("/dev/tty", os.O_RDONLY)  # a job in the background has no standard input
last = None
while not os.path.exists(done_path):
    size = struct.unpack("4H", fcntl.ioctl(terminal, termios.TIOCGWINSZ, bytes(8)))
    if size != last:
        with open(size_path + ".new", "w") as out:
            print(*size, file=out)
        os.replace(size_path + ".new", size_path)
        last = size
    time.sleep(0.1)
SIZE
  cat >"$work/inside.sh" <<INSIDE
/usr/bin/python3 "$work/size.py" "$work/size.txt" "$work/done" &
script -q -f -c "$viewer; stty -icanon -echo min 0 time 10; head -c 200 >$work/after.bin" "$work/recording.txt"
touch "$work/done"
wait
INSIDE
  echo "bash $work/inside.sh"
}

# Resizes the terminal's WINDOW to WIDTH by HEIGHT pixels and waits until its cell area has
# changed size (5 s at most).
resize_window() {
  local window="$1" before
  before="$(cat "$work/size.txt")"
  timeout 5 xdotool windowsize "$window" "$2" "$3"
  wait_for_new_size "$before" || fail "the window did not change size to $2 by $3"
}

# Waits (5 s at most) until the cell area's size differs from BEFORE (a line of size.txt);
# false if it never did.
wait_for_new_size() {
  for _ in $(seq 50); do
    [ "$(cat "$work/size.txt")" != "$1" ] && return 0
    sleep 0.1
  done
  return 1
}

# Prints the cell area's top left corner in a SCREENSHOT of a terminal window whose text area
# starts BORDER pixels in from its top left corner. A test whose terminal lies elsewhere in
# its screenshot (a window within a compositor's output) defines its own.
cell_area_origin() {
  echo "$2 $2"
}

# Waits until the terminal's WINDOW shows the picture as picture_box.py wants it (20 s at
# most), the text area where cell_area_origin finds it from BORDER; TOLERANCE, MOST_WIDTH and
# KEPT_ROWS (both optional) as for picture_box.py.
wait_for_picture() {
  local window="$1" border="$2" tolerance="$3" most_width="${4:-0}" kept_rows="${5:-0}"
  local rows columns left top result=""
  for _ in $(seq 40); do
    sleep 0.5
    [ -s "$work/size.txt" ] || continue
    read -r rows columns x_pixels y_pixels <"$work/size.txt"
    screenshot "$window" "$work/screen.png" || continue
    left="" top=""
    read -r left top < <(cell_area_origin "$work/screen.png" "$border")
    [ -n "${top:-}" ] || { result="no terminal window in the screenshot"; continue; }
    result="$(/usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/picture_box.py" "$work/screen.png" "$left" "$top" \
      "$columns" "$rows" $((x_pixels / columns)) $((y_pixels / rows)) "$tolerance" "$most_width" \
      "$kept_rows")"
    [ "$result" = ok ] && return
  done
  fail "the picture: ${result:-never drawn}"
}

# Presses q (through xdotool with the arguments given, before the key) until the viewer and
# the reading after it have ended, 20 s at most: a key pressed before the wait begins may be
# lost. Then checks that nothing the terminal answered reached the shell (only the extra
# presses may have).
press_q_until_done() {
  for _ in $(seq 20); do
    # Without the window manager's help (busy, say) the key still goes to the focused window.
    timeout 5 xdotool "$@" key q 2>"$work/xdotool.err" || timeout 5 xdotool key q 2>>"$work/xdotool.err"
    for _ in $(seq 10); do [ -e "$work/done" ] && break 2; sleep 0.1; done
  done
  [ -e "$work/done" ] || {
    fail "the viewer did not end; xdotool said: $(tail -2 "$work/xdotool.err");" \
      "the terminal's last bytes: $(tail -c 300 "$work/recording.txt" | od -c | tail -6)"
    return
  }
  [ -z "$(tr -d q <"$work/after.bin")" ] ||
    fail "bytes reached the shell after the viewer: $(od -c "$work/after.bin" | head -3)"
}
