#!/usr/bin/env bash
# Times notavo against cat on a large score, in alternation on the same file.
#
# The score is made by repeating the measures of SCORE (default: the example)
# until it is about SIZE_MB megabytes (default 100). notavo transposes it up
# a minor third with its console to /dev/null; cat copies it to a new file.
# Prints the median of RUNS runs of each (default 7), MB/s, their ratio and
# notavo's peak resident memory.
#
# Usage: bench/against_cat.sh [SCORE] [SIZE_MB] [RUNS]   (after building into build/)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
score=$(realpath "${1:-$root/examples/ode_to_joy.musicxml}")
size_mb=${2:-100}
runs=${3:-7}
notavo=${NOTAVO:-$root/build/notavo}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The measures of the first part, whole lines, repeated; the head and the
# tail of the score around them.
first=$(grep -n -m1 '<measure' "$score" | cut -d: -f1 || true)
last=$(grep -n -m1 '</part>' "$score" | cut -d: -f1 || true)
if [ -z "$first" ] || [ -z "$last" ] || [ "$first" -ge "$last" ]; then
  echo "$score: needs measures on lines of their own" >&2
  exit 1
fi
sed -n "${first},$((last - 1))p" "$score" >"$work/measures"
measure_bytes=$(wc -c <"$work/measures")
repeats=$((size_mb * 1048576 / measure_bytes + 1))
{
  sed -n "1,$((first - 1))p" "$score"
  # Doubling keeps this quick for a few hundred megabytes.
  cp "$work/measures" "$work/block"
  n=1
  while [ $((n * 2)) -le "$repeats" ]; do
    cat "$work/block" "$work/block" >"$work/block2" && mv "$work/block2" "$work/block"
    n=$((n * 2))
  done
  cat "$work/block"
  for ((i = n; i < repeats; i++)); do cat "$work/measures"; done
  sed -n "$last,\$p" "$score"
} >"$work/big.musicxml"
rm -f "$work/block"
bytes=$(wc -c <"$work/big.musicxml")
notes=$(grep -o '<pitch>' "$work/big.musicxml" | wc -l)
awk -v b="$bytes" -v n="$notes" -v s="$(basename "$score")" \
  'BEGIN { printf "score: %s repeated to %.0f MB, %d notes\n", s, b / 1048576, n }'

# Warm the page cache, then alternate. Peak memory from a run of its own.
seconds() { local start end; start=$(date +%s%N); "$@"; end=$(date +%s%N); echo $(((end - start) / 1000)) | awk '{ printf "%.4f\n", $1 / 1e6 }'; }
copy() { cat "$work/big.musicxml" >"$work/copy"; }
transpose() { "$notavo" -key 3 "$work/big.musicxml" >/dev/null; }
copy
for ((i = 0; i < runs; i++)); do
  seconds transpose >>"$work/notavo.times"
  seconds copy >>"$work/cat.times"
done
/usr/bin/time -f "%M" -o "$work/peak" "$notavo" -key 3 "$work/big.musicxml" >/dev/null

median() { sort -n "$1" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
notavo_s=$(median "$work/notavo.times")
cat_s=$(median "$work/cat.times")
peak_kb=$(cat "$work/peak")
awk -v b="$bytes" -v n="$notavo_s" -v c="$cat_s" -v k="$peak_kb" -v r="$runs" 'BEGIN {
  mb = b / 1048576
  printf "median of %d runs: notavo %.3f s (%.0f MB/s), cat %.3f s (%.0f MB/s), ratio %.2f\n",
         r, n, mb / n, c, mb / c, n / c
  printf "notavo peak resident memory: %.1f MB\n", k / 1024
}'
