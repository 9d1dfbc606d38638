#!/usr/bin/env bash
# What the musician's questions cost: -range (each part measured, nothing
# written) and -fit C1-C7 (measured through, then written as -full -key
# writes it), against plain mode (-key 3), on large scores made by repeating
# the measures of a SCORE, as bench/against_cat.sh makes them.
#
# 1. Instructions a note: callgrind on the score repeated to about 3 MB.
# 2. CPU time (user + system, perf stat's task-clock) on the score repeated
#    to SIZE_MB (default 30): BLOCKS (default 3) blocks of RUNS (default 11)
#    runs of each in alternation, outputs deleted outside the timed part;
#    the median of each block, then the median of the blocks' ratios to
#    plain mode and their least and greatest.
#
# Usage: bench/range_against_plain.sh [SIZE_MB] [RUNS] [SCORE...]   (after building into build/)
# Without scores: the example and the five real scores of ../shared/corpus.
# Needs valgrind and perf (Debian: valgrind, linux-perf).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=bench/score_builder.sh
. "$root/bench/score_builder.sh"
[ $# -gt 0 ] || set -- 30
bench_arguments "$@"
blocks=${BLOCKS:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

describe_machine
echo "instructions a note (3 MB); CPU ms, medians of $blocks blocks of $runs runs (least–greatest)"
echo "| score | notes | plain, instr. | -range, instr. | -fit C1-C7, instr. | plain, ms | -range / plain | -fit / plain |"
echo "|---|---|---|---|---|---|---|---|"
for score in "${scores[@]}"; do
  build_score "$score" 3 cat "$work/small.musicxml" || continue
  build_score "$score" "$size_mb" cat "$work/big.musicxml" || continue
  plainCount=$(instructions_a_note "$notavo" "$work/small.musicxml" -key 3)
  rangeCount=$(instructions_a_note "$notavo" "$work/small.musicxml" -range)
  fitCount=$(instructions_a_note "$notavo" "$work/small.musicxml" -fit C1-C7)
  plains=() ranges=() fits=()
  for ((b = 0; b < blocks; b++)); do
    rm -f "$work/plain.ms" "$work/range.ms" "$work/fit.ms"
    for ((i = 0; i < runs; i++)); do
      rm -f "$work"/big\(*\).musicxml
      cpu_ms "$notavo" -key 3 "$work/big.musicxml" >>"$work/plain.ms"
      cpu_ms "$notavo" -range "$work/big.musicxml" >>"$work/range.ms"
      rm -f "$work"/big\(*\).musicxml
      cpu_ms "$notavo" -fit C1-C7 "$work/big.musicxml" >>"$work/fit.ms"
    done
    p=$(median "$work/plain.ms") r=$(median "$work/range.ms") f=$(median "$work/fit.ms")
    plains+=("$p")
    ranges+=("$(awk -v a="$r" -v b="$p" 'BEGIN { print a / b }')")
    fits+=("$(awk -v a="$f" -v b="$p" 'BEGIN { print a / b }')")
  done
  echo "| $(basename "$score" .musicxml) | $(grep -o '<pitch>' "$work/big.musicxml" | wc -l) |" \
    "$plainCount | $rangeCount | $fitCount | $(spread "${plains[@]}") |" \
    "$(spread "${ranges[@]}") | $(spread "${fits[@]}") |"
  rm -f "$work"/big*.musicxml
done
