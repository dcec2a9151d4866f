#!/usr/bin/env bash
# Report targets on the screen and the console through the real binary, with output redirected
# and in a real terminal (tmux): the console device CON, CONS: and SCRN:.
source "$(dirname "$0")/lib.sh" "$1"
export LC_ALL=C.UTF-8  # the terminal shows the glyphs as UTF-8
source "$(dirname "$0")/tmux_lib.sh"

data=$WORK/data
mkdir -p "$data/lptdir"
printf 'abcd,ab,abc\r\na,,x\r\nab,cc\r\n' >"$data/sample.txt"
# A file whose name holds the byte 82h, e with acute accent in code page 850.
cp "$data/sample.txt" "$data/"$'\x82'".txt"

# CON is the console device: a target whose name begins with LPT gets the form-feed line, which
# shows as its glyph instead of clearing the screen.
run_redirected "$data" /dev/null sample.txt , 'lptdir\con'
check "CON redirected: status" 0 "$STATUS"
check "CON redirected: written at the cursor" \
  "                                       Logging Results to:  LPTDIR\\CONLog of:  S" \
  "$(grep 'Logging Results' <<<"$OUT")"
check "CON redirected: the form feed kept as a byte" "End of Report
"$'\f' "$(tail -2 <<<"$OUT")"

# CONS: redirected: the report's bytes exactly, before the final screen.
OUT=$(cd "$data" && "$KELVO" $'\x82.txt' , CONS: </dev/null | head -c 16 | od -c)
check "CONS: redirected: the name byte unchanged" "$(printf 'Log of:  \202.TXT\r\n' | od -c)" "$OUT"

# Text after the colon of SCRN: and CONS: names nothing more: the report is written all the same.
for target in 'scrn:xyz' 'CONS:LPT1'; do
  run_redirected "$data" /dev/null sample.txt , "$target"
  check "$target: status" 0 "$STATUS"
  check "$target: the report's end" 1 "$(grep -c '^End of Report' <<<"$OUT")"
done

# In a terminal, CONS: and CON write on the screen at the cursor, every byte through the glyphs.
term_start "$data" 25
term_run "\"\$(printf '\\202.txt')\" , CONS:"
check "CONS: in a terminal: status" 0 "$STATUS"
check "CONS: in a terminal: the name byte as its glyph" \
  "                                       Logging Results to:  CONS:Log of:  é.TXT" \
  "$(term_screen | grep 'Logging Results')"
check "CONS: in a terminal: the report's end above the prompt" "End of Report
\$" "$(term_screen | tail -2)"

term_start "$data" 25
term_run "sample.txt , 'lptdir\\con'"
check "CON in a terminal: status" 0 "$STATUS"
check "CON in a terminal: nothing cleared" \
  "                                       Logging Results to:  LPTDIR\\CONLog of:  S" \
  "$(term_screen | grep 'Logging Results')"
check "CON in a terminal: the form feed as its glyph" "End of Report
♀
\$" "$(term_screen | tail -3)"

finish
