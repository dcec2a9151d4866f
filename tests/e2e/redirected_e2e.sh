#!/usr/bin/env bash
# The real program with standard output redirected: the final screen, the report, exit statuses.
source "$(dirname "$0")/lib.sh" "$1"

sample=$WORK/sample
mkdir -p "$sample"
printf 'abcd,ab,abc\r\na,,x\r\nab,cc\r\n' >"$sample/sample.txt"

# A normal run over three records leaves the final table on the screen.
run_redirected "$sample" /dev/null sample.txt ,
check "worked example screen" "[banner]
Processing File:  SAMPLE.TXT
    Record:   3                                  LAST RECORD PROCESSED

  1:  Size Min:    1 Max:    4
  2:  Size Min:    0 Max:    2
  3:  Size Min:    0 Max:    3
















Min Fields:    2 Max Fields:    3" "$(strip_banner <<<"$OUT")"
check "worked example status" 0 "$STATUS"
check "banner is 76 characters" 76 "$(head -1 <<<"$OUT" | tr -d '\n' | wc -c)"

# An empty file: no counter, no table.
: >"$sample/empty.txt"
run_redirected "$sample" /dev/null empty.txt ,
check "empty file screen" "[banner]
Processing File:  EMPTY.TXT
                                                 LAST RECORD PROCESSED" "$(strip_banner <<<"$OUT")"

# The usage screen: one word, or a question mark anywhere.
for args in "data.txt" "data.txt , out?" "?"; do
  run_redirected "$sample" /dev/null $args
  check "usage for '$args'" "[banner]

Usage:  KELVO name.fil delimitter [LogTo]

Name.fil is the file that you want to search.
Delimitter is the character that separates fields.
LogTo is the optional file or device name to report to." "$(strip_banner <<<"$OUT")"
  check "usage status for '$args'" 0 "$STATUS"
done

# A missing file: the message at the cursor, nothing cleared, status 53.
run_redirected "$sample" /dev/null missing.txt ,
check "not located" "
The MISSING.TXT file can not be located." "$OUT"
check "not located status" 53 "$STATUS"

# A quote that never closes in the first record: the trap, status 5.
printf '"abc\r\n' >"$sample/badquote.txt"
run_redirected "$sample" /dev/null badquote.txt ,
check "failure in the first record" "[banner]
Processing File:  BADQUOTE.TXT
    Record:   1


ERROR:  Illegal function call" "$(strip_banner <<<"$OUT")"
check "failure status" 5 "$STATUS"

# The quit question through redirected keys: a key, then the answer.
seq 1 50 | sed 's/$/\r/' | tr -d '\n' >"$sample/fifty.txt"
printf 'xy' >"$WORK/keys-yes"
run_redirected "$sample" "$WORK/keys-yes" fifty.txt ,
check "quit yes counter" "    Record:   1                                  LAST RECORD PROCESSED" "$(sed -n 3p <<<"$OUT")"
check "quit yes row 23" "                                                 PROCESS ABORTED" "$(sed -n 23p <<<"$OUT")"
check "quit yes status" 0 "$STATUS"

printf 'xn' >"$WORK/keys-no"
run_redirected "$sample" "$WORK/keys-no" fifty.txt ,
check "quit no counter" "    Record:   50                                 LAST RECORD PROCESSED" "$(sed -n 3p <<<"$OUT")"
check "quit no row 23 erased" "" "$(sed -n 23p <<<"$OUT")"

# The report file of a run, with a frozen clock. libfaketime is preloaded ahead of the
# sanitizer runtime of the sanitizer build, which then must not insist on coming first.
printf 'abc,d,xyz\r\na\r\nab,,c\r\n' >"$sample/three.txt"
OUT=$(cd "$sample" && ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
  TZ=UTC faketime -f '1994-03-07 09:15:02' "$KELVO" three.txt , report.txt </dev/null)
check "report status" 0 "$?"
expected=$(printf 'Log of:  THREE.TXT\r\n03-07-1994  09:15:02\r\n\r\nRecords Read:        3\r\n\r\n   1:  Size Min:      1    Max:      3\r\n   2:  Size Min:      0    Max:      1\r\n   3:  Size Min:      0    Max:      3\r\n\r\nMin Fields:    1 Max Fields:    3\r\nEnd of Report\r\n' | od -c)
check "report bytes" "$expected" "$(od -c "$sample/REPORT.TXT")"
check "report target on row 23" "                                       Logging Results to:  REPORT.TXT" "$(sed -n 23p <<<"$OUT")"

finish
