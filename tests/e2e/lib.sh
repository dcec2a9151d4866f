# Shared helpers for the end-to-end tests: each test script sources this file with the path of
# the kelvo binary as $1, runs the real program and compares what it shows and writes.
set -u
KELVO=$(readlink -f "$1")
FAILED=0
PASSED=0
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# check NAME EXPECTED ACTUAL: compares two texts and reports a difference.
check() {
  if [ "$2" == "$3" ]; then
    PASSED=$((PASSED + 1))
  else
    FAILED=$((FAILED + 1))
    echo "FAIL: $1"
    diff <(printf '%s\n' "$2") <(printf '%s\n' "$3") | head -40
  fi
}

# run_redirected DIR STDIN-FILE ARGS...: runs kelvo in DIR with output redirected; sets OUT
# (the final screen) and STATUS.
run_redirected() {
  local dir=$1 input=$2
  shift 2
  OUT=$(cd "$dir" && "$KELVO" "$@" <"$input")
  STATUS=$?
}

# The screen's first row is the banner: 76 characters naming the program.
strip_banner() { sed '1s/^KELVO.*$/[banner]/'; }

finish() {
  echo "$PASSED passed, $FAILED failed"
  [ "$FAILED" -eq 0 ]
}
