# shellcheck shell=bash
# Helpers for end-to-end tests in real terminals under an X server of their own: start_x
# starts Xvfb on a free display number (1280 by 1024, or the screen given as WIDTHxHEIGHTxDEPTH);
# screenshot takes a window's content as a PNG.

work="$(mktemp -d)"
x_pids=()
trap 'kill "${x_pids[@]}" 2>/dev/null; rm -rf "$work"' EXIT
# shellcheck source=tests/e2e/checks.sh
. "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

start_x() {
  # Xvfb picks a free display number itself, so that tests side by side never share one;
  # -noreset keeps it from starting anew whenever its last client goes, refusing a viewer that
  # connects just then.
  Xvfb -displayfd 3 -screen 0 "${1:-1280x1024x24}" -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  x_pids+=($!)
  local number
  number="$(display_number "$work/display")" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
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

# screenshot WINDOW FILE.png
screenshot() {
  timeout 10 xwd -id "$1" -nobdrs -silent >"$work/screen.xwd" &&
    timeout 10 convert "xwd:$work/screen.xwd" "$2"
}

# Waits (30 s at most: a terminal starts slowly on a loaded machine) for a window of CLASS and
# prints its id.
find_window() {
  local window=""
  for _ in $(seq 300); do
    window="$(timeout 5 xdotool search --onlyvisible --class "$1" 2>/dev/null | head -1)"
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
