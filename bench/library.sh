#!/usr/bin/env bash
# Times notavo over a library of scores: 2,000 copies of a small real score
# (about 50 KB, the first measures of a corpus score) in nested folders,
# transposed in one call with the outputs in a folder of their own.
#
# Each pair of commands runs in alternation, RUNS times (default 5), every
# output deleted before each timed run; it prints the medians of the wall
# time and of the CPU time (user + system), and their ratios:
#   notavo -q -j 2 -o OUT LIB    against   cp -r LIB COPY
#   notavo -q -j 1 -o OUT LIB    against   notavo -q -j 2 -o OUT LIB
#   the same, with a busy loop on one core
#   notavo -j 1 -o OUT LIB       against   notavo -q -j 1 -o OUT LIB, both on a terminal (script)
#
# Usage: bench/library.sh [RUNS] [SCORE]   (after building into build/; NOTAVO names another)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-5}
score=${2:-$root/../shared/corpus/MuzioClementi_SonatinaOpus36No1_Part1.musicxml}
notavo=${NOTAVO:-$root/build/notavo}
work=$(mktemp -d)
busy_pid=""
trap '[ -n "$busy_pid" ] && kill "$busy_pid" 2>/dev/null; rm -rf "$work"' EXIT

# The score cut to about 50 KB at a measure of its first part: its head,
# its first measures, and the end tags of its part and score.
awk -v limit=50000 '
  cut { if (/<\/part>/) { print; print "</score-partwise>"; exit } next }
  /<measure/ && size > limit { cut = 1; next }
  { print; size += length($0) + 1 }
' "$score" >"$work/small.musicxml"
"$notavo" -q -key 1 "$work/small.musicxml" >/dev/null || {
  echo "the cut score does not transpose" >&2
  exit 1
}
rm -f "$work/small(1).musicxml"

# 2,000 copies: 10 folders of 10 folders of 20 scores.
for a in 0 1 2 3 4 5 6 7 8 9; do
  for b in 0 1 2 3 4 5 6 7 8 9; do
    mkdir -p "$work/lib/a$a/b$b"
    for s in $(seq 0 19); do cp "$work/small.musicxml" "$work/lib/a$a/b$b/s$s.musicxml"; done
  done
done
sync

# timed COMMAND...: prints "wall cpu" in seconds (CPU: user + system).
timed() {
  local TIMEFORMAT='%R %U %S'
  { time "$@" >/dev/null 2>&1; } 2>"$work/time"
  awk '{ printf "%.3f %.3f\n", $1, $2 + $3 }' "$work/time"
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# compare NAME_A NAME_B: runs the functions run_a and run_b in alternation.
compare() {
  rm -f "$work/a" "$work/b"
  for ((i = 0; i < runs; i++)); do
    rm -rf "$work/out" "$work/copy"
    timed run_a >>"$work/a"
    rm -rf "$work/out" "$work/copy"
    timed run_b >>"$work/b"
  done
  local aw ac bw bc
  aw=$(cut -d' ' -f1 "$work/a" | median) ac=$(cut -d' ' -f2 "$work/a" | median)
  bw=$(cut -d' ' -f1 "$work/b" | median) bc=$(cut -d' ' -f2 "$work/b" | median)
  awk -v n1="$1" -v n2="$2" -v aw="$aw" -v ac="$ac" -v bw="$bw" -v bc="$bc" 'BEGIN {
    printf "| %s | %s | %.3f s | %.3f s | %.2f | %.3f s | %.3f s | %.2f |\n",
      n1, n2, aw, bw, aw / bw, ac, bc, ac / bc }'
}

grep -m1 'model name' /proc/cpuinfo | sed 's/.*: /machine: /'
echo "cores: $(nproc); library: 2000 copies of $(wc -c <"$work/small.musicxml") bytes" \
  "($(du -sh "$work/lib" | cut -f1)); medians of $runs runs"
echo
echo "| A | B | A wall | B wall | A/B | A CPU | B CPU | A/B |"
echo "|---|---|---|---|---|---|---|---|"
run_a() { "$notavo" -q -key 2 -j 2 -o "$work/out" "$work/lib"; }
run_b() { cp -r "$work/lib" "$work/copy"; }
compare "notavo -q -j 2" "cp -r"
run_a() { "$notavo" -q -key 2 -j 1 -o "$work/out" "$work/lib"; }
run_b() { "$notavo" -q -key 2 -j 2 -o "$work/out" "$work/lib"; }
compare "notavo -q -j 1" "notavo -q -j 2"
(while :; do :; done) &
busy_pid=$!
compare "-j 1, a core busy" "-j 2, a core busy"
kill "$busy_pid"
busy_pid=""
run_a() { script -qc "'$notavo' -key 2 -j 1 -o '$work/out' '$work/lib'" /dev/null; }
run_b() { script -qc "'$notavo' -q -key 2 -j 1 -o '$work/out' '$work/lib'" /dev/null; }
compare "trace on a terminal" "-q on a terminal"
