# Helpers for end-to-end tests that run tavik in an 80 by 25 tmux pane and read the screen.
# Each test has its own tmux server, so tests can run side by side.

socket_base="tavik-e2e-$$-$RANDOM"
runs=0
tmux_socket="$socket_base-0"
trap 'tmux -L "$tmux_socket" kill-server 2>/dev/null || true' EXIT

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Runs a shell command line in a fresh pane and waits (at most 20 s) until it has finished.
run_in_pane() {
  tmux -L "$tmux_socket" kill-server 2>/dev/null || true
  runs=$((runs + 1))
  tmux_socket="$socket_base-$runs"  # a fresh server: the old one may still be shutting down
  tmux -L "$tmux_socket" -f /dev/null new-session -d -x 80 -y 25 \
    "$1; tmux -L $tmux_socket wait-for -S finished; sleep 60"
  timeout 20 tmux -L "$tmux_socket" wait-for finished || fail "'$1' did not finish"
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

finish() {
  if [ "$failures" -eq 0 ]; then
    echo "all checks passed"
    exit 0
  fi
  exit 1
}
