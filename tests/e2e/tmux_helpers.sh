# shellcheck shell=bash
# Helpers for end-to-end tests that run tavik in an 80 by 25 tmux pane and read the screen.
# Each test has its own tmux server, so tests can run side by side.

socket_base="tavik-e2e-$$-$RANDOM"
runs=0
tmux_socket="$socket_base-0"
trap 'tmux -L "$tmux_socket" kill-server 2>/dev/null || true' EXIT

# shellcheck source=tests/e2e/checks.sh
. "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

# Starts a shell command line in a fresh pane of WIDTH by HEIGHT cells; wait_until_finished
# waits for it.
start_in_pane() {
  tmux -L "$tmux_socket" kill-server 2>/dev/null || true
  runs=$((runs + 1))
  tmux_socket="$socket_base-$runs"  # a fresh server: the old one may still be shutting down
  tmux -L "$tmux_socket" -f /dev/null new-session -d -x "$1" -y "$2" \
    "$3; tmux -L $tmux_socket wait-for -S finished; sleep 60"
}

# Waits (at most 20 s) until the command started in the pane has finished.
wait_until_finished() {
  timeout 20 tmux -L "$tmux_socket" wait-for finished || fail "$1"
}

# Runs a shell command line in a fresh 80 by 25 pane until it has finished.
run_in_pane() {
  start_in_pane 80 25 "$1"
  wait_until_finished "'$1' did not finish"
}

# A flag of the pane, such as alternate_on or cursor_flag: 1 or 0.
pane_flag() {
  tmux -L "$tmux_socket" display -p "#{$1}"
}

# Waits (at most 5 s) until the program in the pane has switched to the alternate screen.
wait_for_alternate_screen() {
  for _ in $(seq 50); do
    [ "$(pane_flag alternate_on)" = 1 ] && return
    sleep 0.1
  done
  fail "graphics mode did not use the alternate screen"
}

# Row N of the pane (counted from 0), trailing blanks removed.
pane_row() {
  tmux -L "$tmux_socket" capture-pane -p | sed -n "$(($1 + 1))p" | sed 's/ *$//'
}

expect_row() {
  local row="$1" expected="$2" actual
  actual="$(pane_row "$row")"
  [ "$actual" = "$expected" ] || fail "row $row: expected '$expected', got '$actual'"
}

expect_row_starts() {
  local row="$1" prefix="$2" actual
  actual="$(pane_row "$row")"
  case "$actual" in "$prefix"*) ;; *) fail "row $row: expected '$prefix...', got '$actual'" ;; esac
}
