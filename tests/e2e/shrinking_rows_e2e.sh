#!/usr/bin/env bash
# Rows of the progress table are rewritten without clearing: a row whose text gets shorter keeps
# the tail of the longer text drawn before it, whatever the size of the file.
source "$(dirname "$0")/lib.sh" "$1"

dir=$WORK/rows
mkdir -p "$dir"
x=$(head -c 10001 /dev/zero | tr '\0' x)
commas=$(head -c 10001 /dev/zero | tr '\0' ,)

# A minimum that overflows its field, then falls to a short value.
printf '%s\r\n%s\r\nab,c\r\n' "${x:1}" "$x" >"$dir/minimum.txt"
run_redirected "$dir" /dev/null minimum.txt ,
check "row of a falling minimum" "  1:  Size Min:    2 Max: %1000101" "$(sed -n 5p <<<"$OUT")"
check "row beside it" "  2:  Size Min:    1 Max:    1" "$(sed -n 6p <<<"$OUT")"
check "minimum status" 0 "$STATUS"

# The fewest fields likewise.
printf '%s\r\n%s\r\na\r\n' "${commas:1}" "$commas" >"$dir/fields.txt"
run_redirected "$dir" /dev/null fields.txt ,
check "field-count line" "Min Fields:    1 Max Fields: %1000101" "$(sed -n 24p <<<"$OUT")"
check "fields status" 0 "$STATUS"

finish
