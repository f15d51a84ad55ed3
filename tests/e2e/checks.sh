# shellcheck shell=bash
# Failure counting for the end-to-end test scripts: fail records a failed check, finish ends
# the script with the verdict; display_number waits for an X server of a test's own.

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

finish() {
  if [ "$failures" -eq 0 ]; then
    echo "all checks passed"
    exit 0
  fi
  exit 1
}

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
