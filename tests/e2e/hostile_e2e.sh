#!/usr/bin/env bash
# Huge and hostile inputs through the real binary: a file over 4 GiB, random bytes, one very
# long line, a file of only 1Ah, a file that changes while it is read, a report on a full file
# system, and a terminal given back whenever the program is killed.
source "$(dirname "$0")/lib.sh" "$1"

dir=$WORK/run
mkdir -p "$dir"

# put FILE OFFSET TEXT: writes TEXT into FILE at OFFSET, leaving the rest as it is.
put() { printf "$3" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none; }

# The last non-empty row of the final screen.
last_row() { grep -v '^$' <<<"$OUT" | tail -1; }

# The trap's "ERROR:  " row. It is written two rows below the cursor, which stands on row 4
# when the failure comes from the split of a record: it may cover a row of the table.
error_row() { grep -m1 -o '^ERROR:  ' <<<"$OUT"; }

# A sparse file of 4 GiB and 4 KiB, 00h everywhere but at three places: "A" CR at 100, a CR on
# the last byte below 4 GiB, "B,C" CR just past 4 GiB. The 00h bytes are dropped, so the records
# are "A", an empty one, "B,C" and the empty rest of the file: four records.
GIB4=$((4 * 1024 * 1024 * 1024))
truncate -s $((GIB4 + 4096)) "$dir/huge.txt"
put "$dir/huge.txt" 100 'A\r'
put "$dir/huge.txt" $((GIB4 - 1)) '\r'
put "$dir/huge.txt" $((GIB4 + 10)) 'B,C\r'
run_redirected "$dir" /dev/null huge.txt ,
check "over 4 GiB: screen" "    Record:   4                                  LAST RECORD PROCESSED

  1:  Size Min:    0 Max:    1
  2:  Size Min:    0 Max:    1" "$(sed -n 3,6p <<<"$OUT")"
check "over 4 GiB: field counts" "Min Fields:    1 Max Fields:    2" "$(last_row)"
check "over 4 GiB: status" 0 "$STATUS"
rm -f "$dir/huge.txt"

# Random bytes: the run ends with the final table or with a trapped failure (an unclosed quote
# or a line too long), never with a crash.
for n in 1 2 3 4 5; do
  head -c 300000 /dev/urandom >"$dir/random$n.bin"
  run_redirected "$dir" /dev/null "random$n.bin" ,
  case "$STATUS" in
    0) check "random bytes $n: completed" "LAST RECORD PROCESSED" "$(sed -n 3p <<<"$OUT" | cut -c50-)" ;;
    5 | 14) check "random bytes $n: trapped" "ERROR:  " "$(error_row)" ;;
    *) check "random bytes $n: status 0, 5 or 14 (input kept in random$n.bin)" "0, 5 or 14" "$STATUS"
       cp "$dir/random$n.bin" "/tmp/kelvo-hostile-random$n.bin" ;;
  esac
done

# One line of 40,000 bytes: failure 5 while it is read, below an intact header and counter.
{ head -c 40000 /dev/zero | tr '\0' x; printf '\r\n'; } >"$dir/long.txt"
run_redirected "$dir" /dev/null long.txt ,
check "40,000-byte line: screen" "[banner]
Processing File:  LONG.TXT
    Record:   1


ERROR:  Illegal function call" "$(strip_banner <<<"$OUT")"
check "40,000-byte line: status" 5 "$STATUS"

# A file of only 1Ah: no record, and a report of 0 records.
printf '\032' >"$dir/eof.txt"
run_redirected "$dir" /dev/null eof.txt , EOF.REP
check "only 1Ah: screen" "[banner]
Processing File:  EOF.TXT
                                                 LAST RECORD PROCESSED" "$(strip_banner <<<"$OUT" | head -3)"
check "only 1Ah: status" 0 "$STATUS"
check "only 1Ah: report" "Records Read:        0" "$(sed -n 4p "$dir/EOF.REP" | tr -d '\r')"

# A file that another process empties and refills, and grows, while it is read: the run ends
# with a sane count of whole records or a trapped failure, never a crash.
yes $'abc,de,"f,g",hij\r' | head -n 200000 >"$dir/chunk.txt"
cp "$dir/chunk.txt" "$dir/moving.txt"
(
  for _ in $(seq 1 40); do
    : >"$dir/moving.txt"
    cat "$dir/chunk.txt" "$dir/chunk.txt" >>"$dir/moving.txt"
  done
) &
mover=$!
for n in 1 2 3 4 5 6; do
  run_redirected "$dir" /dev/null moving.txt ,
  case "$STATUS" in
    0) check "changing file $n: completed" "LAST RECORD PROCESSED" "$(sed -n 3p <<<"$OUT" | cut -c50-)"
       count=$(sed -n 3p <<<"$OUT" | sed -n 's/^ *Record: *\([0-9]*\).*/\1/p')
       check "changing file $n: at most the records written" yes "$([ "${count:-0}" -le 400000 ] && echo yes)" ;;
    5 | 14) check "changing file $n: trapped" "ERROR:  " "$(error_row)" ;;
    *) check "changing file $n: status 0, 5 or 14" "0, 5 or 14" "$STATUS" ;;
  esac
done
wait "$mover"

# A report target on a full file system (a small tmpfs in a private mount namespace): "Disk
# full", and the input untouched. Needs root and mount namespaces; the file-size limit case is
# in failures_e2e.sh.
printf 'a,b\r\n' >"$dir/in.txt"
mkdir -p "$dir/full"
if unshare -m true 2>/dev/null; then
  OUT=$(cd "$dir" && unshare -m sh -c '
    mount -t tmpfs -o size=16k tmpfs full || exit 99
    dd if=/dev/zero of=full/filler bs=1k count=64 status=none 2>/dev/null
    exec "$0" in.txt , "FULL\REPORT.TXT" </dev/null' "$KELVO")
  STATUS=$?
  check "full file system: message" "ERROR:  Disk full" "$(last_row)"
  check "full file system: status" 61 "$STATUS"
  check "full file system: input untouched" "$(printf 'a,b\r\n')" "$(cat "$dir/in.txt")"
else
  echo "note: no mount namespace here; the full file system case is not run"
fi

# Killed at random moments in a real terminal: during a run over a big (sparse) file, and while
# the quit question waits. Each time the shell gets back a terminal that echoes, reads lines
# and takes signals, with the cursor visible.
source "$(dirname "$0")/tmux_lib.sh"
truncate -s $((6 * 1024 * 1024 * 1024)) "$dir/slow.txt"
put "$dir/slow.txt" 0 'a,b,c\r'
put "$dir/slow.txt" $((GIB4 + 7)) 'x\r'
# Records enough that a key typed ahead but delivered late still finds the run going.
awk 'BEGIN { for (i = 0; i < 200000; i++) printf "x\r\n" }' >"$dir/many.txt"

# killed_case NAME SIGNAL FILE [KEY]: runs kelvo on FILE (with KEY typed ahead), sends SIGNAL
# after a random delay, and checks the terminal afterwards. The end is told by the process
# going away: after SIGINT the shell drops the rest of its command line.
killed_case() {
  local name=$1 signal=$2 file=$3 key=${4:-} pid=
  term_start "$dir" 25
  rm -f "$WORK/pid"
  # The key goes in the same burst as the command line, so it is typed ahead of the run.
  local typed=(send-keys -l "sh -c 'echo \$\$ >$WORK/pid; exec kelvo $file ,'" \; send-keys Enter)
  [ -n "$key" ] && typed+=(\; send-keys -l "$key")
  tmux -L "$SOCK" "${typed[@]}"
  for _ in $(seq 1 100); do [ -s "$WORK/pid" ] && break; sleep 0.02; done
  pid=$(cat "$WORK/pid")
  sleep "0.$((RANDOM % 8 + 2))"
  check "$name: still running when killed" yes "$(kill -0 "$pid" 2>/dev/null && echo yes)"
  kill "-$signal" "$pid" 2>/dev/null
  for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
  check "$name: ended by the signal" yes "$(kill -0 "$pid" 2>/dev/null || echo yes)"
  sleep 0.2
  check "$name: cursor visible" 1 "$(tmux -L "$SOCK" display -p '#{cursor_flag}')"
  rm -f "$WORK/status"
  term_literal "stty -a | tr ' ' '\n' | grep -x -e echo -e icanon -e isig | tr '\n' ' ' >\"$WORK/status\""
  term_type Enter
  term_wait
  check "$name: terminal modes restored" "isig icanon echo " "$STATUS"
}
for signal in TERM HUP INT; do
  killed_case "SIG$signal during the run" "$signal" slow.txt
  killed_case "SIG$signal at the quit question" "$signal" many.txt x
done
rm -f "$dir/slow.txt"

finish
