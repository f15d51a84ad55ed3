#!/usr/bin/env bash
# The picture in the terminal: drawn with coloured symbols in the alternate screen, in the
# 4:3 shape, centred, black around it; a key ends the wait and the closing banner follows.
set -u
tavik="$1"
samples="$2"
here="$(dirname "$0")"
# shellcheck source=tests/e2e/tmux_helpers.sh
. "$here/tmux_helpers.sh"

start_in_pane 100 30 \
  "TAVIK_DISPLAY=terminal TAVIK_TERMINAL=symbols TAVIK_AUDIO=none $tavik $samples/bars.gif"
wait_for_alternate_screen
sleep 1  # the picture is complete at the key wait
shape="$(tmux -L "$tmux_socket" capture-pane -e -p -N | /usr/bin/python3 "$here/coloured_cells.py")"
read -r cells left _ width height default_cells <<<"$shape"
[ "$cells" -gt 1500 ] || fail "only $cells coloured cells"
[ "$default_cells" -eq 0 ] || fail "$default_cells cells in the terminal's own background"
# 30 rows of cells twice as tall as wide: a 4:3 picture is 80 columns wide, centred.
[ "$height" -ge 28 ] && [ "$height" -le 30 ] || fail "picture $height rows high"
[ "$width" -ge 76 ] && [ "$width" -le 84 ] || fail "picture $width columns wide"
[ "$left" -ge 8 ] && [ "$left" -le 12 ] || fail "picture starts at column $left"

# Wider: drawn again, centred, black around it.
tmux -L "$tmux_socket" resize-window -x 140 -y 30
sleep 1
shape="$(tmux -L "$tmux_socket" capture-pane -e -p -N | /usr/bin/python3 "$here/coloured_cells.py")"
read -r cells left _ width height default_cells <<<"$shape"
[ "$left" -ge 28 ] && [ "$left" -le 32 ] || fail "wider: the picture starts at column $left"
[ "$default_cells" -eq 0 ] || fail "wider: $default_cells cells in the terminal's own background"

tmux -L "$tmux_socket" send-keys q
wait_until_finished "a key did not end the wait"

# What reaches the terminal in symbols: the 16 display colours only, as true colour or as the
# nearest of the 256; block and sextant symbols; no reverse video.
recording="$(mktemp)"
for term in "" tmux-256color; do
  /usr/bin/python3 "$here/../../scripts/terminal-bytes" --record "$recording" ${term:+--term "$term"} \
    "$tavik" "$samples/wizard.gif" symbols >/dev/null
  result="$(/usr/bin/python3 "$here/symbol_bytes.py" "$recording")"
  [ "$result" = ok ] || fail "symbols for ${term:-true colour}: $result"
done
rm -f "$recording"
[ "$(pane_flag alternate_on)" = 0 ] || fail "still on the alternate screen"
expect_row 10 "G.I.F.- Graphics Interchange Format"

# At auto, tmux is asked only what it answers itself: its Device Attributes list no sixels, so
# the picture is drawn in symbols, and no answer is left over for the shell afterwards.
after="$(mktemp)"
start_in_pane 100 30 "env -u TAVIK_TERMINAL TAVIK_DISPLAY=terminal TAVIK_AUDIO=none \
  $tavik $samples/bars.gif; stty -icanon -echo min 0 time 10; head -c 100 >$after"
wait_for_alternate_screen
sleep 1
shape="$(tmux -L "$tmux_socket" capture-pane -e -p -N | /usr/bin/python3 "$here/coloured_cells.py")"
read -r cells left _ width height <<<"$shape"
[ "$cells" -gt 1500 ] || fail "auto in tmux: only $cells coloured cells"
tmux -L "$tmux_socket" send-keys q
wait_until_finished "auto in tmux: a key did not end the wait"
[ ! -s "$after" ] || fail "bytes reached the shell after the viewer: $(od -c "$after" | head -3)"
rm -f "$after"

# Images asked for where they cannot pass: in tmux without allow-passthrough, and in GNU screen
# inside it. Symbols instead, and a line on standard error that says why.
err="$(mktemp)"
for multiplexer in tmux screen; do
  command="TAVIK_DISPLAY=terminal TAVIK_TERMINAL=sixel TAVIK_AUDIO=none $tavik $samples/bars.gif 2>$err"
  # screen inside the pane, told that the pane shows 256 colours, as tmux does, in a UTF-8
  # locale (outside one it shows only ASCII: below).
  [ "$multiplexer" = screen ] &&
    command="LC_ALL=C.UTF-8 TERM=screen-256color screen -q sh -c '$command'"
  start_in_pane 100 30 "$command"
  for _ in $(seq 20); do  # screen may take a while to start on a loaded machine
    sleep 0.5
    shape="$(tmux -L "$tmux_socket" capture-pane -e -p -N | /usr/bin/python3 "$here/coloured_cells.py")"
    read -r cells _ <<<"$shape"
    [ "$cells" -gt 1500 ] && break
  done
  [ "$cells" -gt 1500 ] ||
    fail "sixels in $multiplexer: only $cells coloured cells: $(tmux -L "$tmux_socket" capture-pane -p)"
  tmux -L "$tmux_socket" send-keys q
  wait_until_finished "sixels in $multiplexer: a key did not end the wait"
  grep -q "^tavik: images cannot pass through $multiplexer" "$err" ||
    fail "sixels in $multiplexer: standard error says: $(cat "$err")"
done

# screen started outside a UTF-8 locale drops every character beyond ASCII: a colour a cell
# instead, and a line on standard error that says why.
start_in_pane 100 30 "env -u LC_ALL -u LC_CTYPE LANG=C TERM=screen-256color screen -q \
  sh -c 'TAVIK_DISPLAY=terminal TAVIK_AUDIO=none $tavik $samples/bars.gif 2>$err'"
for _ in $(seq 20); do
  sleep 0.5
  shape="$(tmux -L "$tmux_socket" capture-pane -e -p -N | /usr/bin/python3 "$here/coloured_cells.py")"
  read -r cells _ <<<"$shape"
  [ "$cells" -gt 600 ] && break
done
[ "$cells" -gt 600 ] || fail "screen in the C locale: only $cells coloured cells"
tmux -L "$tmux_socket" send-keys q
wait_until_finished "screen in the C locale: a key did not end the wait"
grep -q "^tavik: screen, started outside a UTF-8 locale, shows no block symbols" "$err" ||
  fail "screen in the C locale: standard error says: $(cat "$err")"
rm -f "$err"

finish
