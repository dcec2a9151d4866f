#!/usr/bin/env bash
# Times kelvo against the floor program, wc -l, an awk program and Miller on generated files of
# the four shapes, and checks that kelvo's report agrees with the awk program's table. kelvo
# runs on every processor it may use and, for comparison, on one (taskset -c 0); the two reports
# must be the same bytes.
#   bench/run_bench.sh [BUILD_DIR]          (default build/portable)
# Settings from the environment: SIZE_MB (1024) per file, RUNS (5) rounds in which kelvo, the
# floor and wc run in turn (the median of each is shown, and kelvo's against the floor's),
# PEER_RUNS (1) of the awk program and Miller (0 skips them and the check), SHAPES ("typical
# narrow wide ragged"), DATA_DIR (build/bench-data; the files are deleted at the end unless
# KEEP_DATA=1).
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "${1:-$ROOT/build/portable}" && pwd)
SIZE_MB=${SIZE_MB:-1024}
RUNS=${RUNS:-5}
PEER_RUNS=${PEER_RUNS:-1}
SHAPES=${SHAPES:-typical narrow wide ragged}
DATA_DIR=${DATA_DIR:-$ROOT/build/bench-data}
KELVO=$BUILD/kelvo

for tool in "$KELVO" "$BUILD/floor" "$BUILD/gen_data"; do
  [ -x "$tool" ] || { echo "missing $tool: build the preset first" >&2; exit 1; }
done
for tool in tmux mawk mlr taskset; do
  command -v "$tool" >/dev/null || { echo "missing $tool: apt-get install tmux mawk miller" >&2; exit 1; }
done
mkdir -p "$DATA_DIR"
DATA_DIR=$(cd "$DATA_DIR" && pwd)
SOCK=
cleanup() {
  [ -n "$SOCK" ] && tmux -L "$SOCK" kill-server 2>/dev/null
  [ "${KEEP_DATA:-0}" = 1 ] || rm -f "$DATA_DIR"/*.csv "$DATA_DIR"/*.TXT "$DATA_DIR"/*.out
}
trap cleanup EXIT

# seconds CMD...: runs the command once, output discarded; prints the elapsed seconds.
seconds() {
  local start=$EPOCHREALTIME
  "$@" </dev/null >/dev/null
  awk -v s="$start" -v e="$EPOCHREALTIME" 'BEGIN { printf "%.4f\n", e - s }'
}

# In an 80 by 25 tmux pane (status line off), kelvo with the live screen and the terminal as
# its keyboard; the pane writes its own elapsed time. Each run has a server of its own: a
# server being killed still holds its socket for a moment.
seconds_live() {
  local shape=$1 timing="$DATA_DIR/live.out"
  rm -f "$timing"
  SOCK="kelvo-bench-$$-${EPOCHREALTIME/./}"
  tmux -L "$SOCK" -f /dev/null new-session -d -x 80 -y 25 \; set -g status off
  tmux -L "$SOCK" respawn-pane -k -c "$DATA_DIR" "bash -c 's=\$EPOCHREALTIME; \
    '$KELVO' $shape.csv , REPORT.TXT; e=\$EPOCHREALTIME; echo \$s \$e >'$timing'.tmp; \
    mv '$timing'.tmp '$timing'; sleep 5'"
  while [ ! -s "$timing" ]; do sleep 0.05; done
  tmux -L "$SOCK" kill-server 2>/dev/null || true
  awk '{ printf "%.4f\n", $2 - $1 }' "$timing"
}

# median T...: the median of the timings T.
median() {
  printf '%s\n' "$@" | sort -n | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }'
}

kelvo_redirected() { (cd "$DATA_DIR" && seconds "$KELVO" "$1.csv" , REPORT.TXT); }
kelvo_one_cpu() { (cd "$DATA_DIR" && seconds taskset -c 0 "$KELVO" "$1.csv" , ONECPU.TXT); }

# The awk program's table, kept for the check against kelvo's report.
awk_table() { mawk -v d=, -f "$ROOT/bench/field_table.awk" "$1" >"$DATA_DIR/awk.out"; }

# kelvo's report as the awk program prints its table: records, field counts, then positions.
report_table() {
  tr -d '\r,%' <"$1" | awk '
    /^Records Read:/ { records = "records " $3 }
    /^Min Fields:/ { fields = "fields " $3 " " $6 }
    /Size Min:/ { sub(":", "", $1); rows = rows $1 " " $4 " " $6 "\n" }
    END { print records; print fields; printf "%s", rows }'
}

echo "kelvo $(basename "$BUILD") build, files of $SIZE_MB MB, median of $RUNS runs (peers: $PEER_RUNS)"
echo "$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //'), $(nproc) cores"
printf '%-8s %-16s %9s %9s %9s\n' shape program seconds MB/s "x kelvo"
for shape in $SHAPES; do
  file="$DATA_DIR/$shape.csv"
  [ -f "$file" ] || "$BUILD/gen_data" "$shape" "$SIZE_MB" "$file"
  # Written out first, so that the kernel's write-back of a new file does not share the
  # processors with the first runs; then read into the page cache.
  sync "$file"
  cat "$file" >/dev/null
  mb=$(awk -v b="$(stat -c %s "$file")" 'BEGIN { print b / 1e6 }')
  # The programs take turns, run by run, so that a slow spell of a shared machine falls on all
  # of them alike rather than on the runs of one.
  declare -A runs=() took=()
  for _ in $(seq 1 "$RUNS"); do
    runs[kelvo]+=" $(kelvo_redirected "$shape")"
    runs[floor]+=" $(seconds "$BUILD/floor" "$file")"
    runs[kelvo-1cpu]+=" $(kelvo_one_cpu "$shape")"
    runs[kelvo-live]+=" $(seconds_live "$shape")"
    runs[wc-l]+=" $(seconds wc -l "$file")"
  done
  for _ in $(seq 1 "$PEER_RUNS"); do
    runs[mawk]+=" $(seconds awk_table "$file")"
    runs[mlr]+=" $(seconds mlr --icsv --implicit-csv-header --allow-ragged-csv-input --ifs , \
      summary -a minlen,maxlen "$file")"
  done
  programs="kelvo kelvo-1cpu kelvo-live floor wc-l"
  if [ "$PEER_RUNS" -gt 0 ]; then programs="$programs mawk mlr"; fi
  for program in $programs; do
    # shellcheck disable=SC2086 # the timings are words
    took[$program]=$(median ${runs[$program]})
  done
  for program in $programs; do
    awk -v s="$shape" -v p="$program" -v t="${took[$program]}" -v mb="$mb" -v k="${took[kelvo]}" \
      'BEGIN { printf "%-8s %-16s %9.3f %9.0f %9.2f\n", s, p, t, mb / t, t / k }'
  done
  awk -v s="$shape" -v k="${took[kelvo]}" -v f="${took[floor]}" -v l="${took[kelvo-live]}" \
    'BEGIN { printf "%s: kelvo takes %.2f times the floor; the live screen %+.0f %% against redirected\n",
             s, k / f, 100 * (l - k) / k }'
  (cd "$DATA_DIR" && "$KELVO" "$shape.csv" , REPORT.TXT </dev/null >/dev/null)
  # Line 2 is the time of the run.
  if ! cmp -s <(sed 2d "$DATA_DIR/REPORT.TXT") <(sed 2d "$DATA_DIR/ONECPU.TXT"); then
    echo "$shape: kelvo's report on one processor DIFFERS from its report on $(nproc)" >&2
    exit 1
  fi
  if [ "$PEER_RUNS" -gt 0 ]; then
    report_table "$DATA_DIR/REPORT.TXT" >"$DATA_DIR/kelvo.out"
    if cmp -s "$DATA_DIR/kelvo.out" "$DATA_DIR/awk.out"; then
      echo "$shape: kelvo's report agrees with the awk program ($(head -1 "$DATA_DIR/awk.out"))"
    else
      echo "$shape: kelvo's report DIFFERS from the awk program" >&2
      exit 1
    fi
  fi
  rm -f "$file"
  unset runs took
done
