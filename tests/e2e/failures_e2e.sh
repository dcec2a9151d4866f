#!/usr/bin/env bash
# Every failure the program can meet here, through the real binary with output redirected:
# the message the trap shows, the exit status (the failure code) and the input left untouched.
source "$(dirname "$0")/lib.sh" "$1"

dir=$WORK/run
mkdir -p "$dir/adir"
printf 'a,b,c\r\n' >"$dir/good.txt"
printf 'a,"b\r\n' >"$dir/quote.txt"
head -c 32767 /dev/zero | tr '\0' x >"$dir/long.txt"
head -c 32760 /dev/zero | tr '\0' x >"$dir/space.txt"
# 40 fields: the report is over 1,500 bytes, more than a 1 KiB file-size limit lets through.
printf 'a%.0s,' $(seq 1 40) | sed 's/,$/\r\n/' >"$dir/wide.txt"

# failure_case NAME CODE MESSAGE ARGS...: the run ends with "ERROR:  MESSAGE" as the last line
# of the screen and the exit status CODE, and no input file changed.
failure_case() {
  local name=$1 code=$2 message=$3
  shift 3
  local before
  before=$(cd "$dir" && md5sum -- *.txt)
  run_redirected "$dir" /dev/null "$@"
  check "$name: message" "ERROR:  $message" "$(grep -v '^$' <<<"$OUT" | tail -1)"
  check "$name: status" "$code" "$STATUS"
  check "$name: input untouched" "$before" "$(cd "$dir" && md5sum -- *.txt)"
}

failure_case "unclosed quote" 5 "Illegal function call" quote.txt ,
failure_case "line too long" 5 "Illegal function call" long.txt ,
failure_case "out of string space" 14 "Out of string space" space.txt ,
failure_case "keyboard target" 54 "Bad file mode" good.txt , KYBD:
failure_case "name too long" 64 "Bad file name" verylongname.txt ,
failure_case "pattern as input" 64 "Bad file name" "g*.txt" ,
failure_case "printer option" 64 "Bad file name" good.txt , LPT1:X
failure_case "printer option, one letter of BIN" 64 "Bad file name" good.txt , LPT1:B
failure_case "no such drive" 68 "Device unavailable" 'D:\GOOD.TXT' ,
failure_case "directory as report" 75 "Path/File access error" good.txt , ADIR
failure_case "input as report" 75 "Path/File access error" good.txt , GOOD.TXT
failure_case "input as report, other spelling" 75 "Path/File access error" good.txt , '.\ADIR\..\good.txt'
failure_case "missing directory" 76 "Path not found" good.txt , 'NOSUCH\OUT.TXT'
failure_case "pipe target" 80 "Feature removed" good.txt , PIPE:
if [ ! -e /dev/lp0 ] && [ ! -e /dev/usb/lp0 ]; then
  failure_case "absent printer port" 68 "Device unavailable" good.txt , LPT1:
  failure_case "absent printer port, raw" 68 "Device unavailable" good.txt , 'lpt1: bin '
fi

# Disk full: a file-size limit stops the report part way; the part written stays.
OUT=$(cd "$dir" && ulimit -f 1 && "$KELVO" wide.txt , FULL.TXT </dev/null)
check "disk full: message" "ERROR:  Disk full" "$(grep -v '^$' <<<"$OUT" | tail -1)"
check "disk full: status" 61 "$(cd "$dir" && ulimit -f 1 && "$KELVO" wide.txt , FULL.TXT </dev/null >/dev/null; echo $?)"
check "disk full: report cut at the limit" 1024 "$(stat -c %s "$dir/FULL.TXT")"

# Prompts answered from redirected input that ends before the entry is complete.
OUT=$(cd "$dir" && printf 'good.txt' | "$KELVO")
check "input past end: status" 62 "$?"
check "input past end: message" "ERROR:  Input past end of file" "$(grep -v '^$' <<<"$OUT" | tail -1)"

# The console device failing: standard output that takes nothing.
(cd "$dir" && "$KELVO" good.txt , CONS: </dev/null >/dev/full)
check "console output refused: status" 57 "$?"

# A lock of another process on the input: sharing violation.
python3 - "$dir/good.txt" <<'PY' &
import fcntl, sys, time
f = open(sys.argv[1], "r+")
fcntl.lockf(f, fcntl.LOCK_EX)
open(sys.argv[1] + ".locked", "w").close()
time.sleep(5)
PY
locker=$!
for _ in $(seq 1 100); do [ -e "$dir/good.txt.locked" ] && break; sleep 0.05; done
rm -f "$dir/good.txt.locked"
run_redirected "$dir" /dev/null good.txt ,
kill "$locker" 2>/dev/null
wait "$locker" 2>/dev/null  # the lock goes with the process: later cases need it gone
check "locked input: message" "ERROR:  Permission denied" "$(grep -v '^$' <<<"$OUT" | tail -1)"
check "locked input: status" 70 "$STATUS"

# The trap's place on the screen after "Logging Results to:  " on row 23: two line ends (the
# second scrolls), the message on row 24, two more scrolls: three scrolls in all.
run_redirected "$dir" /dev/null good.txt , 'NOSUCH\R.TXT'
check "trap after the report target: rows 20-22" "                                       Logging Results to:  NOSUCH\\R.TXT
Min Fields:    3 Max Fields:    3
ERROR:  Path not found" "$(sed -n '20,23p' <<<"$OUT")"

finish
