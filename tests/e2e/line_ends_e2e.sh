#!/usr/bin/env bash
# A file whose lines end with LF alone reads as one long line and fails with the line-length
# failure; once the terminal is given back, standard error says why and how to convert it.
# Nothing else changes: the screen, the ERROR line and the exit status stay as they are.
source "$(dirname "$0")/lib.sh" "$1"
source "$(dirname "$0")/tmux_lib.sh"

data=$WORK/data
mkdir -p "$data"
for _ in $(seq 1 7000); do printf 'a,b,c\n'; done >"$data/lf.csv"
head -c 40000 /dev/zero | tr '\0' 'x' >"$data/long.csv"

advice="kelvo: records end at CR or CR LF; this file's lines seem to end with LF alone.
Convert it first, for example: sed 's/\$/\\r/' data.csv > crlf.csv"
failed_screen="Processing File:  LF.CSV
    Record:   1


ERROR:  Illegal function call"

# Redirected: the final screen on standard output, the advice alone on standard error.
OUT=$(cd "$data" && "$KELVO" lf.csv , 2>"$WORK/err" </dev/null)
STATUS=$?
check "redirected: status" 5 "$STATUS"
check "redirected: screen" "$failed_screen" "$(sed 1d <<<"$OUT")"
check "redirected: advice" "$advice" "$(cat "$WORK/err")"

# The command it gives converts the file, which then reads to the end.
(cd "$data" && sed 's/$/\r/' lf.csv >crlf.csv)
OUT=$(cd "$data" && "$KELVO" crlf.csv , 2>"$WORK/err" </dev/null)
check "converted: status" 0 $?
check "converted: all records" "    Record:   7000                               LAST RECORD PROCESSED" \
  "$(sed -n 3p <<<"$OUT")"
check "converted: no advice" "" "$(cat "$WORK/err")"

# A long line without LF fails the same way and gets no advice.
OUT=$(cd "$data" && "$KELVO" long.csv , 2>"$WORK/err" </dev/null)
check "no LF: status" 5 $?
check "no LF: no advice" "" "$(cat "$WORK/err")"

# In a terminal: the failure screen as before, the advice below it once the terminal is given
# back, then the shell's prompt.
term_start "$data" 25
term_run "lf.csv ,"
check "terminal: status" 5 "$STATUS"
check "terminal: screen and advice" "$failed_screen

$advice
\$" "$(term_screen | sed 1d)"

finish
