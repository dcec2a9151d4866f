#!/usr/bin/env bash
# Times kelvo on generated files of every shape (bench/shapes.h), on each vector target, against
# the floor program reading with one thread and with a thread per processor; checks that every
# report is the same and, with the peers, that it agrees with an awk program's table.
#   bench/run_bench.sh
# Per shape and target, kelvo runs on every processor with output redirected, on one processor
# (taskset -c 0, which reads in order) and with the live screen in an 80 by 25 tmux pane. Each
# target is a build of its own, capped at it (KELVO_MAX_VECTOR_TARGET), in build/bench-TARGET.
# Settings from the environment: TARGETS (every target this processor runs), SHAPES (every
# shape), SIZE_MB (1024) per file, RUNS (5) rounds in which every program runs once in turn (the
# median of each is shown), PEER_RUNS (0) runs of wc -l, the awk program and Miller (with the
# check against the awk program's table), DATA_DIR (build/bench-data; the files are deleted at
# the end unless KEEP_DATA=1).
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
SIZE_MB=${SIZE_MB:-1024}
RUNS=${RUNS:-5}
PEER_RUNS=${PEER_RUNS:-0}
SHAPES=${SHAPES:-typical narrow wide ragged quoted wide-q ragged-q mixed doubled}
DATA_DIR=${DATA_DIR:-$ROOT/build/bench-data}
CPUS=$(nproc)

for tool in tmux taskset cmake; do
  command -v "$tool" >/dev/null || { echo "missing $tool: apt-get install tmux cmake" >&2; exit 1; }
done
if [ "$PEER_RUNS" -gt 0 ]; then
  for tool in mawk mlr; do
    command -v "$tool" >/dev/null || { echo "missing $tool: apt-get install mawk miller" >&2; exit 1; }
  done
fi

# build TARGET: the program capped at TARGET, with the floor and the generator.
build() {
  local dir=$ROOT/build/bench-$1
  cmake -S "$ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DKELVO_MAX_VECTOR_TARGET="$1" >/dev/null
  cmake --build "$dir" -j "$CPUS" --target kelvo floor gen_data >/dev/null
  echo "$dir"
}

# The targets this processor runs, by the features /proc/cpuinfo names.
if [ -z "${TARGETS:-}" ]; then
  case "$(uname -m)" in
    x86_64) candidates="plain sse2 avx2 avx512 avx512vbmi2" ;;
    aarch64) candidates="plain neon" ;;
    *) candidates="plain" ;;
  esac
  TARGETS=""
  flags=$(grep -m1 '^flags' /proc/cpuinfo || true)
  for target in $candidates; do
    case $target in
      avx2) [[ $flags == *" avx2 "* && $flags == *" bmi2 "* && $flags == *" pclmulqdq "* ]] || continue ;;
      avx512) [[ $flags == *" avx512bw "* && $flags == *" avx512vl "* ]] || continue ;;
      avx512vbmi2) [[ $flags == *" avx512_vbmi2 "* ]] || continue ;;
    esac
    TARGETS="$TARGETS $target"
  done
fi
declare -A BUILD=()
for target in $TARGETS; do BUILD[$target]=$(build "$target"); done
TOOLS=${BUILD[${TARGETS##* }]}

mkdir -p "$DATA_DIR"
DATA_DIR=$(cd "$DATA_DIR" && pwd)
SOCK=
cleanup() {
  [ -n "$SOCK" ] && tmux -L "$SOCK" kill-server 2>/dev/null
  [ "${KEEP_DATA:-0}" = 1 ] || rm -f "$DATA_DIR"/*.CSV "$DATA_DIR"/*.TXT "$DATA_DIR"/*.out
}
trap cleanup EXIT

# seconds CMD...: runs the command once, output discarded; prints the elapsed seconds.
seconds() {
  local start=$EPOCHREALTIME
  "$@" </dev/null >/dev/null
  awk -v s="$start" -v e="$EPOCHREALTIME" 'BEGIN { printf "%.4f\n", e - s }'
}

# seconds_live KELVO FILE: kelvo in an 80 by 25 tmux pane (status line off) with the live screen
# and the terminal as its keyboard; the pane writes its own elapsed time. Each run has a server
# of its own: a server being killed still holds its socket for a moment.
seconds_live() {
  local timing="$DATA_DIR/live.out"
  rm -f "$timing"
  SOCK="kelvo-bench-$$-${EPOCHREALTIME/./}"
  tmux -L "$SOCK" -f /dev/null new-session -d -x 80 -y 25 \; set -g status off
  tmux -L "$SOCK" respawn-pane -k -c "$DATA_DIR" "bash -c 's=\$EPOCHREALTIME; \
    '$1' $2 , LIVE.TXT; e=\$EPOCHREALTIME; echo \$s \$e >'$timing'.tmp; \
    mv '$timing'.tmp '$timing'; sleep 5'"
  while [ ! -s "$timing" ]; do sleep 0.05; done
  tmux -L "$SOCK" kill-server 2>/dev/null || true
  awk '{ printf "%.4f\n", $2 - $1 }' "$timing"
}

# median T...: the median of the timings T.
median() {
  printf '%s\n' "$@" | sort -n | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }'
}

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

# same_report A B: the two reports are the same bytes but for line 2, the time of the run.
same_report() { cmp -s <(sed 2d "$DATA_DIR/$1") <(sed 2d "$DATA_DIR/$2"); }

echo "kelvo on files of $SIZE_MB MB, median of $RUNS runs; targets:$TARGETS"
echo "$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //'), $CPUS processors"
echo "floor: one thread; floor-all: $CPUS threads; kelvo-1cpu: one processor; kelvo: all"
printf '%-9s %-12s %-12s %8s %8s %9s\n' shape target program seconds "x floor" "x floor-all"
for shape in $SHAPES; do
  # A DOS name: at most 8 characters before the dot.
  file="$DATA_DIR/$(echo "$shape" | tr -d '-' | cut -c1-8 | tr a-z A-Z).CSV"
  name=$(basename "$file")
  [ -f "$file" ] || "$TOOLS/gen_data" "$shape" "$SIZE_MB" "$file"
  # Written out first, so that the kernel's write-back of a new file does not share the
  # processors with the first runs; then read into the page cache.
  sync "$file"
  cat "$file" >/dev/null
  # The programs take turns, run by run, so that a slow spell of a shared machine falls on all
  # of them alike rather than on the runs of one.
  declare -A runs=() took=()
  for _ in $(seq 1 "$RUNS"); do
    runs[floor]+=" $(seconds "$TOOLS/floor" "$file")"
    runs[floor-all]+=" $(seconds "$TOOLS/floor" "$file" "$CPUS")"
    index=0
    for target in $TARGETS; do
      kelvo=${BUILD[$target]}/kelvo
      index=$((index + 1))
      runs[$target/kelvo]+=" $(cd "$DATA_DIR" && seconds "$kelvo" "$name" , "ALL$index.TXT")"
      runs[$target/kelvo-1cpu]+=" $(cd "$DATA_DIR" && seconds taskset -c 0 "$kelvo" "$name" , \
        "ONE$index.TXT")"
      runs[$target/kelvo-live]+=" $(seconds_live "$kelvo" "$name")"
    done
  done
  for _ in $(seq 1 "$PEER_RUNS"); do
    runs[wc-l]+=" $(seconds wc -l "$file")"
    runs[mawk]+=" $(seconds awk_table "$file")"
    runs[mlr]+=" $(seconds mlr --icsv --implicit-csv-header --allow-ragged-csv-input --ifs , \
      summary -a minlen,maxlen "$file")"
  done
  for program in "${!runs[@]}"; do
    # shellcheck disable=SC2086 # the timings are words
    took[$program]=$(median ${runs[$program]})
  done
  line() {
    awk -v s="$shape" -v t="$1" -v p="$2" -v x="${took[$3]}" -v f="${took[floor]}" \
      -v fa="${took[floor-all]}" 'BEGIN { printf "%-9s %-12s %-12s %8.3f %8.2f %9.2f\n",
                                           s, t, p, x, x / f, x / fa }'
  }
  line - floor floor
  line - floor-all floor-all
  for target in $TARGETS; do
    for program in kelvo-1cpu kelvo kelvo-live; do line "$target" "$program" "$target/$program"; done
    awk -v s="$shape" -v t="$target" -v one="${took[$target/kelvo-1cpu]}" \
      -v all="${took[$target/kelvo]}" -v live="${took[$target/kelvo-live]}" \
      'BEGIN { printf "%-9s %-12s %d processors %.2f times faster than one; the live screen %+.0f %% against redirected\n",
               s, t, '"$CPUS"', one / all, 100 * (live - all) / all }'
  done
  if [ "$PEER_RUNS" -gt 0 ]; then
    for program in wc-l mawk mlr; do line - "$program" "$program"; done
  fi
  # Every target's report, on one processor and on all, and the live run's: the same bytes.
  for report in "$DATA_DIR"/ALL*.TXT "$DATA_DIR"/ONE*.TXT "$DATA_DIR/LIVE.TXT"; do
    if ! same_report ALL1.TXT "$(basename "$report")"; then
      echo "$shape: kelvo's report $(basename "$report") DIFFERS from ALL1.TXT" >&2
      exit 1
    fi
  done
  if [ "$PEER_RUNS" -gt 0 ]; then
    report_table "$DATA_DIR/ALL1.TXT" >"$DATA_DIR/kelvo.out"
    if cmp -s "$DATA_DIR/kelvo.out" "$DATA_DIR/awk.out"; then
      echo "$shape: kelvo's report agrees with the awk program ($(head -1 "$DATA_DIR/awk.out"))"
    else
      echo "$shape: kelvo's report DIFFERS from the awk program" >&2
      exit 1
    fi
  fi
  echo "$shape: every report is the same ($(grep -m1 'Records Read' "$DATA_DIR/ALL1.TXT" | tr -d '\r'))"
  [ "${KEEP_DATA:-0}" = 1 ] || rm -f "$file"
  unset runs took
done
