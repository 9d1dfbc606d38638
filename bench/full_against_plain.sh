#!/usr/bin/env bash
# Times a musician's transposition (-full -key 3) against plain mode (-key 3)
# on large scores, in alternation on the same file.
#
# Each score is made by repeating the measures of a SCORE until it is about
# SIZE_MB megabytes (default 100), as bench/against_cat.sh makes them. Before
# every timed run the output is deleted. For each score it prints the median
# of RUNS runs of each (default 11) and their ratio.
#
# Usage: bench/full_against_plain.sh [SIZE_MB] [RUNS] [SCORE...]   (after building into build/)
# Without scores: the example and the five real scores of ../shared/corpus.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=bench/score_builder.sh
. "$root/bench/score_builder.sh"
bench_arguments "$@"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

plain() { "$notavo" -key 3 "$work/big.musicxml" >/dev/null; }
full() { "$notavo" -full -key 3 "$work/big.musicxml" >/dev/null; }

describe_machine
echo "median of $runs runs; times in seconds"
echo "| score | MB | notes | plain | full | ratio |"
echo "|---|---|---|---|---|---|"
for score in "${scores[@]}"; do
  build_score "$score" "$size_mb" cat "$work/big.musicxml" || continue
  bytes=$(wc -c <"$work/big.musicxml")
  notes=$(grep -o '<pitch>' "$work/big.musicxml" | wc -l)
  plain && full  # warm the page cache
  rm -f "$work/plain.times" "$work/full.times"
  for ((i = 0; i < runs; i++)); do
    rm -f "$work/big(3).musicxml"
    seconds plain >>"$work/plain.times"
    rm -f "$work/big(3).musicxml"
    seconds full >>"$work/full.times"
  done
  awk -v s="$(basename "$score" .musicxml)" -v b="$bytes" -v n="$notes" \
    -v p="$(median "$work/plain.times")" -v f="$(median "$work/full.times")" 'BEGIN {
    printf "| %s | %.0f | %d | %.3f | %.3f | %.2f |\n", s, b / 1048576, n, p, f, f / p }'
  rm -f "$work/big.musicxml" "$work/big(3).musicxml"
done
