#!/usr/bin/env bash
# The prompts of an empty command line: answered in a real terminal with the line editor, and
# from redirected input.
source "$(dirname "$0")/lib.sh" "$1"
source "$(dirname "$0")/tmux_lib.sh"

data=$WORK/data
mkdir -p "$data"
printf 'abcd,ab,abc\r\na,,x\r\nab,cc\r\n' >"$data/sample.txt"

# prompts_start: kelvo with no arguments in a fresh 80 by 25 terminal.
prompts_start() {
  term_start "$data" 25
  rm -f "$WORK/status"
  tmux -L "$SOCK" send-keys -l "kelvo; echo \$? >$WORK/status" \; send-keys Enter
  sleep 0.5
}

# The three answers, with an editing slip mended on the way, run the analysis.
prompts_start
term_literal "sample.tx"
term_type Home Right End
term_literal "t"
term_type Enter
term_literal ","
term_type Enter Enter
term_wait
check "answers run the analysis" "Processing File:  sample.txt" "$(term_row 2)"
check "answers: table" "  1:  Size Min:    1 Max:    4" "$(term_row 5)"
check "answers: status" 0 "$STATUS"

# Refused entries: "Redo from start" below an empty row, and the same prompt again.
prompts_start
term_literal "a,b"
term_type Enter
term_literal '"my file" x'
term_type Enter
sleep 0.3
check "refusals" "
File to test:  a,b

Redo from start
File to test:  \"my file\" x

Redo from start
File to test:" "$(term_screen | sed 1d)"
term_literal '"my file.txt"'
term_type Enter
term_literal ","
term_type Enter Enter
term_wait
check "quoted name keeps its blank" "The my file.txt file can not be located." "$(term_screen | grep 'can not')"

# Enter alone at the first prompt ends the program without a word.
prompts_start
term_type Enter
term_wait
check "empty answer: status" 0 "$STATUS"
check "empty answer: nothing more" "File to test:" "$(term_row 3)"

# Ctrl+C breaks off: "*Break*" after the entry, then a key returns to the system.
prompts_start
term_literal "abc"
term_type Home C-c
sleep 0.8
check "break" "File to test:  abc*Break*
Press any key to return to system" "$(term_row 3; term_row 4)"
term_literal q
term_wait
check "break: status" 0 "$STATUS"

# Redirected input answers the prompts with CR-ended entries.
OUT=$(cd "$data" && printf 'sample.txt\r,\r\r' | "$KELVO")
check "redirected answers: status" 0 "$?"
check "redirected answers: file line" "Processing File:  sample.txt" "$(sed -n 2p <<<"$OUT")"
check "redirected answers: field counts" "Min Fields:    2 Max Fields:    3" "$(sed -n 24p <<<"$OUT")"

finish
