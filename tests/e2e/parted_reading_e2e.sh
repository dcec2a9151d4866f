#!/usr/bin/env bash
# A large file read in parts on several threads ends exactly as reading it in order does: the
# same final screen (overflow tails included), report bytes, standard error and exit status,
# also when a part fails, holds a 1Ah or needs the string space of the records before it.
# $2 is the test build that forces the part size and the thread count; with 1 thread it reads
# in order.
source "$(dirname "$0")/lib.sh" "$1"
FORCED=$(readlink -f "$2")

data=$WORK/data
mkdir -p "$data"

# records COUNT SEED FEWEST MOST: COUNT CRLF records of FEWEST to MOST fields of varied
# lengths, some quoted with a comma inside, some holding LF, LF CR or 00h, some ended by a lone
# CR. With FEWEST 1 some fields and lines are empty; above 1 none is, so that no record of them
# lowers the minima of positions up to FEWEST.
records() {
  awk -v count="$1" -v seed="$2" -v fewest="$3" -v most="$4" 'BEGIN {
    srand(seed)
    full = fewest > 1
    letters = "abcdefghijklmnopqrstuvwxyz0123456789 .;:-_!"
    while (length(letters) < 5000) letters = letters letters
    for (r = 1; r <= count; r++) {
      fields = fewest + int(rand() * (most + 1 - fewest))
      line = ""
      for (f = 1; f <= fields; f++) {
        k = rand()
        len = k < 0.8 ? int(rand() * 13) : k < 0.95 ? int(rand() * 200) : int(rand() * 2000)
        text = substr(letters, 1 + int(rand() * 2000), len + full)
        k = rand()
        if (k < 0.05) text = "\"" text ",x\""
        else if (k < 0.08 && f < fields) text = text "\n"  # last, it would join the next line
        else if (k < 0.10) text = text "\n\r" text
        else if (k < 0.12) text = text "@"
        else if (k < 0.14) text = text "\n@"
        line = line (f > 1 ? "," : "") text
      }
      k = rand()
      printf "%s%s", line, k < 0.9 || full ? "\r\n" : k < 0.95 ? "\r" : "\r\r\n"
    }
  }' | tr '@' '\000'
}

# repeat COUNT TEXT: TEXT COUNT times.
repeat() {
  local spaces
  printf -v spaces "%$1s" ""
  printf '%s' "${spaces// /"$2"}"
}

# The body: records of up to 20 fields, then of 22 to 30, among which one record of a single
# field lowers the minima of positions 21 and 22 to 0. The line before it is longer than a part
# of 65536 bytes (its 00h bytes are dropped), so that record begins a part: only that part's
# merge lowers them.
{
  records 2000 7 1 20
  records 400 8 22 30
  printf f
  repeat 29 ,f
  head -c 70000 /dev/zero
  printf '\r\nshort\r\n'
  records 400 9 22 30
} >"$WORK/body"
records 400 11 22 30 >"$WORK/tail"
records 150 3 1 30 >"$data/small.txt"
x=$(repeat 10001 x) v=$(repeat 250 v) z=$(repeat 7500 z)

# The cases, each the body, then its own lines (in printf's notation), then more records:
# NAME STATUS LINES.
cases=(
  "plain 0 "
  # A line of more than 32,766 bytes, LF in it: the line-length failure and its advice.
  "longline 5 $(repeat 33 "$(repeat 1000 y)\\n")\\r\\n"
  # A 1Ah within a line: the input ends there.
  "eofmark 0 ab,cd\\032ef,gh\\r\\n"
  "quote 5 a,\"open\\r\\n"
  # Positions 35 and 36 first come with more than 9,999 bytes, then fall: their minima overflow
  # and the shorter texts leave the tails of the longer ones on the screen.
  "wide 0 $(repeat 34 w,)$x,${x}y\\r\\n$(repeat 34 w,)ab\\r\\n"
  # The texts held from the record before push a line of 30,003 bytes past the string space.
  "space 14 $(repeat 29 "$v,")$v\\r\\n$(repeat 3 "$z,")$z\\r\\n"
)

CLOCK='1994-03-07 09:15:02'

# run_frozen DIR PROGRAM ARGS...: PROGRAM in DIR with the clock frozen, its output redirected,
# the report to R.TXT, standard input from $KEYS (the keys, one a byte; /dev/null unless set).
# Sets OUTCOME: the exit status, the final screen, standard error and the report's bytes.
# libfaketime is preloaded ahead of a sanitizer runtime, which must allow it.
run_frozen() {
  local dir=$1
  shift
  rm -f "$dir/R.TXT"
  local screen code
  screen=$(cd "$dir" && ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
    TZ=UTC faketime -f "$CLOCK" "$@" r.txt <"${KEYS:-/dev/null}" 2>"$WORK/stderr")
  code=$?
  OUTCOME="status $code
$screen
--- standard error
$(cat "$WORK/stderr")
--- report
$( [ -e "$dir/R.TXT" ] && od -c "$dir/R.TXT")"
}

# compare_parted FILE EXPECTED-STATUS PLAN...: FILE read in order (its outcome kept in
# IN_ORDER[FILE], or IN_ORDER[FILE <KEYS-NAME] with keys), then in parts with each plan
# (PART_BYTES THREADS) gives the same outcome.
declare -A IN_ORDER
compare_parted() {
  local file=$1 code=$2 name=$1${KEYS:+ <$(basename "${KEYS:-}")}
  shift 2
  run_frozen "$data" "$FORCED" 1 1 "$file" ,
  IN_ORDER[$name]=$OUTCOME
  check "$name in order: status" "status $code" "$(head -1 <<<"$OUTCOME")"
  for plan in "$@"; do
    run_frozen "$data" "$FORCED" $plan "$file" ,
    check "$name in parts of $plan" "${IN_ORDER[$name]}" "$OUTCOME"
  done
}

for entry in "${cases[@]}"; do
  read -r name code lines <<<"$entry"
  { cat "$WORK/body"; printf "$lines"; cat "$WORK/tail"; } >"$data/$name.txt"
  compare_parted "$name.txt" "$code" "4096 2" "65536 4" "1048576 3"
done
# Parts of a byte: every line end is a part boundary.
compare_parted small.txt 0 "1 3" "7 2"

# The LF advice is judged on the failing line's first 32,767 kept bytes, wherever blocks fall.
# This line breaks the limit 33,000 bytes before a block edge of the file, with no LF read by
# then; its LF comes 500 bytes later, within the first block of the part that holds the line.
{
  repeat 999 y
  printf '\r\n'
  repeat 6307 $'a,b\r\n'
  repeat 33500 x
  printf '\n'
  repeat 6500 x
  printf '\r\n'
  repeat 1000 $'a,b\r\n'
} >"$data/lfedge.txt"
compare_parted lfedge.txt 5 "4096 2" "1000 3"

# Keys from redirected input: each poll of the record loop takes one byte, so which record meets
# which key is fixed. 10,001 n and a y stop at record 5,001 (each question takes two bytes);
# 3,000 n answer 1,500 questions and then run out, and the run reads to the end.
repeat 12000 $'ab,c\r\n' >"$data/keyed.txt"
repeat 10001 n >"$WORK/n10001y"
printf y >>"$WORK/n10001y"
repeat 3000 n >"$WORK/n3000"
for KEYS in "$WORK/n10001y" "$WORK/n3000"; do
  compare_parted keyed.txt 0 "4096 2" "1000 3" "100 4"
done
KEYS=
check "keys: yes at record 5001" "Record:   5001" \
  "$(grep -o "Record:   5001" <<<"${IN_ORDER[keyed.txt <n10001y]}")"

# What the comparisons above had to match: the overflow tails, the line-length advice.
check "wide: tails left" "35:  Size Min:    0 Max: %1000101
36:  Size Min:    0 Max: %1000202" "$(grep -o '3[56]:  Size.*' <<<"${IN_ORDER[wide.txt]}")"
check "longline: advice" "kelvo: records end at CR or CR LF" \
  "$(grep -o 'kelvo: records end at CR or CR LF' <<<"${IN_ORDER[longline.txt]}")"
check "lfedge: no advice" "" "$(grep -o 'kelvo: records end' <<<"${IN_ORDER[lfedge.txt]}")"

# The program as shipped (parts of 8 MiB, so this file is read in order) ends the same way.
run_frozen "$data" "$KELVO" plain.txt ,
check "kelvo itself" "${IN_ORDER[plain.txt]}" "$OUTCOME"

# In a real terminal the live screen is drawn as parts are merged; the final screen, colours
# included, is the one reading in order leaves.
source "$(dirname "$0")/tmux_lib.sh"
ln -sf "$FORCED" "$WORK/bin/kelvo"

# term_compare NAME PLAN: the exit status and the final screen in the pane after a run with PLAN;
# plan "1 1" (in order) keeps them in $in_order, any other must leave the same.
term_compare() {
  local screen="status $STATUS
$(term_screen -e)"
  if [ "$2" == "1 1" ]; then
    in_order=$screen
  else
    check "$1, parts of $2" "$in_order" "$screen"
  fi
}

for plan in "1 1" "4096 2" "65536 4"; do
  term_start "$data" 25
  term_run "$plan plain.txt ,"
  term_compare terminal "$plan"
done
check "terminal: the table is there" "Min Fields:    1 Max Fields:   30" \
  "$(term_row 24 | sed 's/ *$//')"

# A file that grows while it is read: three parts of 4096 bytes, the last one within a line with
# no line end. While the quit question (a key typed ahead) stands at record 1, that line grows by
# 7,000 bytes and a line end, and one more line follows; n goes on to read them all.
for plan in "1 1" "4096 2" "4096 3"; do
  { repeat 2728 $'a\r\n'; repeat 16 b; } >"$data/grow.txt"
  term_start "$data" 25
  rm -f "$WORK/status"
  tmux -L "$SOCK" send-keys -l "kelvo $plan grow.txt ,; echo \$? >$WORK/status" \; \
    send-keys Enter x
  for _ in $(seq 1 100); do
    [ "$(term_row 23 | cut -c50-60)" == "Quit (Y/N)?" ] && break
    sleep 0.05
  done
  { repeat 7000 y; printf '\r\nlost,line\r\n'; } >>"$data/grow.txt"
  term_type n
  term_wait
  term_compare "growing file" "$plan"
done
check "growing file: every line read" "Record:   2730" "$(grep -o 'Record:   2730' <<<"$in_order")"
check "growing file: the line after the growth" "  2:  Size Min:    4 Max:    4" \
  "$(term_row 6 | sed 's/ *$//')"

finish
