#!/usr/bin/env bash
# The real program in a real terminal (tmux): the live screen, its colours, the quit question
# with keys as a terminal sends them, the shell's lines kept, and the terminal given back.
source "$(dirname "$0")/lib.sh" "$1"
source "$(dirname "$0")/tmux_lib.sh"

data=$WORK/data
mkdir -p "$data"
printf 'abcd,ab,abc\r\na,,x\r\nab,cc\r\n' >"$data/sample.txt"
seq 1 50 | sed 's/$/\r/' | tr -d '\n' >"$data/fifty.txt"

expected_table="Processing File:  SAMPLE.TXT
    Record:   3                                  LAST RECORD PROCESSED

  1:  Size Min:    1 Max:    4
  2:  Size Min:    0 Max:    2
  3:  Size Min:    0 Max:    3
















Min Fields:    2 Max Fields:    3"

# The worked example: the final table stays, the shell's prompt comes below it on row 25.
term_start "$data" 25
term_run "sample.txt ,"
check "final screen" "$expected_table
\$" "$(term_screen | sed 1d)"
check "banner row" "KELVO" "$(term_row 1 | cut -c1-5)"
check "status" 0 "$STATUS"
check "cursor after the prompt on row 25" "24 2" "$(term_cursor)"
check "banner bright white" $'\e[97m\e[40mKELVO' "$(term_row 1 -e | cut -c1-15)"
check "completion text bright white, counter white" \
  $'    Record:   3                                  \e[97mLAST RECORD PROCESSED\e[37m' \
  "$(term_row 3 -e | sed 's/\x1b\[39m//g; s/\x1b\[0m//g')"

# A larger window: the same layout, the prompt below row 24.
term_start "$data" 30
term_run "sample.txt ,"
check "30 rows: table" "$expected_table" "$(term_screen | sed 1d | head -23)"
check "30 rows: prompt on row 25" "\$" "$(term_row 25)"

# The missing-file message stays below the shell's command line.
term_start "$data" 25
term_run "missing.txt ,"
check "not located below the command line" "
The MISSING.TXT file can not be located.

\$" "$(term_screen | sed 1d)"
check "not located: command line kept" "\$ kelvo missing.txt ," "$(term_row 1 | sed 's/; echo.*//')"
check "not located status" 53 "$STATUS"

# The quit question: keys typed ahead of the run answer it after the first record.
quit_case() {  # NAME ANSWER-KEY EXPECTED-COUNTER EXPECTED-ROW-23
  term_start "$data" 25
  term_run "fifty.txt ," x "$2"
  check "$1: counter" "$3" "$(term_row 3 | cut -c1-20 | sed 's/ *$//')"
  check "$1: row 23" "$4" "$(term_row 23 -e | sed 's/\x1b\[39m//g; s/\x1b\[0m//g')"
  check "$1: status" 0 "$STATUS"
}
aborted=$'                                                 \e[93mPROCESS ABORTED\e[37m'
quit_case "y" y "    Record:   1" "$aborted"
quit_case "Shift+F6" S-F6 "    Record:   1" "$aborted"
quit_case "Alt+2" M-2 "    Record:   1" "$aborted"
quit_case "n" n "    Record:   50" ""
quit_case "Esc" Escape "    Record:   50" ""
quit_case "Enter" Enter "    Record:   50" ""

# Killed while the question waits: the terminal comes back echoing, cursor visible.
term_start "$data" 25
rm -f "$WORK/status"
tmux -L "$SOCK" send-keys -l "kelvo fifty.txt ,; echo \$? >$WORK/status" \; send-keys Enter x
sleep 0.5
check "question shown" "Quit (Y/N)?" "$(term_row 23 | cut -c50-60)"
pkill -TERM -f "^kelvo fifty.txt" || true
term_wait
check "SIGTERM status" 143 "$STATUS"
check "cursor visible after SIGTERM" 1 "$(tmux -L "$SOCK" display -p '#{cursor_flag}')"
rm -f "$WORK/status"
term_literal "stty -a | tr ' ' '\n' | grep -x -e echo -e icanon -e isig | tr '\n' ' ' >\"$WORK/status\""
term_type Enter
term_wait
check "terminal modes restored" "isig icanon echo " "$STATUS"

finish
