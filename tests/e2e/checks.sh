# shellcheck shell=bash
# Failure counting for the end-to-end test scripts: fail records a failed check, finish ends
# the script with the verdict.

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
