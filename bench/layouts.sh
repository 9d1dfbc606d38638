#!/usr/bin/env bash
# notavo on the same notes in every layout a score comes in: one tag a line
# indented by eight spaces (as the score is), by tabs, by sixteen spaces,
# with CR LF line ends, minified, and on one line without line feeds; plain
# mode and -full.
#
# 1. Instructions a note: callgrind on the score repeated to about 3 MB,
#    divided by its notes (deterministic: the same on a busy machine).
# 2. CPU time (user + system, from perf stat's task-clock) on the score
#    repeated to SIZE_MB (default 30), against a bare 128 KiB read/write copy
#    (bench/copy.c, built here), rounds in alternation, outputs deleted
#    outside the timed part, the layouts in a new order each round. BLOCKS
#    (default 3) blocks of RUNS (default 11) rounds: each figure is the
#    median of a block; the table gives the
#    median of the blocks' figures and their least and greatest.
#
# Usage: bench/layouts.sh [SIZE_MB] [RUNS] [SCORE]   (after building into build/;
#   NOTAVO names another build, BLOCKS another number of blocks)
# Needs valgrind and perf (Debian: valgrind, linux-perf).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=bench/score_builder.sh
. "$root/bench/score_builder.sh"
size_mb=${1:-30}
runs=${2:-11}
score=${3:-$root/../shared/corpus/ScottJoplin_The_Entertainer.musicxml}
blocks=${BLOCKS:-3}
notavo=${NOTAVO:-$root/build/notavo}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cc -O2 -o "$work/copy" "$root/bench/copy.c"

layouts=(eight tabs wide crlf minified oneline)
# lay LAYOUT IN OUT: the score in that layout.
lay() {
  case $1 in
    eight) cp "$2" "$3" ;;
    tabs) sed -E ':a;s/^(\t*)  /\1\t/;ta' "$2" >"$3" ;;
    wide) sed -E 's/^( *)/\1\1/' "$2" >"$3" ;;
    crlf) sed 's/$/\r/' "$2" >"$3" ;;
    minified) tr -d '\n' <"$2" | sed -E 's/>[[:space:]]+</></g' >"$3" ;;
    oneline) tr '\n' ' ' <"$2" >"$3" ;;
  esac
}
block_median() { sort -n "$1" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

describe_machine
build_score "$score" 3 cat "$work/small.musicxml"
build_score "$score" "$size_mb" cat "$work/big.musicxml"
echo "instructions a note (callgrind, $(grep -o '<pitch>' "$work/small.musicxml" | wc -l) notes):"
echo "| layout | plain | -full -key 3 |"
echo "|---|---|---|"
for layout in "${layouts[@]}"; do
  lay "$layout" "$work/small.musicxml" "$work/s.musicxml"
  echo "| $layout | $(instructions_a_note "$notavo" "$work/s.musicxml" -key 3) |" \
    "$(instructions_a_note "$notavo" "$work/s.musicxml" -full -key 3) |"
done
echo
echo "CPU time, $size_mb MB, $blocks blocks of $runs rounds (ms; ratios: median of the blocks (least–greatest)):"
echo "| layout | MB | copy | plain | plain / copy | plain / eight | -full | -full / plain |"
echo "|---|---|---|---|---|---|---|---|"
for layout in "${layouts[@]}"; do
  lay "$layout" "$work/big.musicxml" "$work/lay.musicxml"
  # Written again in large pieces, as cp writes: here a file written by
  # sed's small writes took up to a third longer to read back.
  cp "$work/lay.musicxml" "$work/$layout.musicxml"
  rm "$work/lay.musicxml"
done
for ((b = 0; b < blocks; b++)); do
  for ((i = 0; i < runs; i++)); do
    # In a new order each round: where a run stands in the round moves its
    # time here by up to a third.
    for layout in $(printf '%s\n' "${layouts[@]}" | shuf); do
      rm -f "$work/out" "$work/$layout"\(*
      cpu_ms "$work/copy" "$work/$layout.musicxml" "$work/out" >>"$work/$layout.$b.copy"
      rm -f "$work/out" "$work/$layout"\(*
      cpu_ms "$notavo" -key 3 "$work/$layout.musicxml" >>"$work/$layout.$b.plain"
      rm -f "$work/$layout"\(*
      cpu_ms "$notavo" -full -key 3 "$work/$layout.musicxml" >>"$work/$layout.$b.full"
    done
  done
done
for layout in "${layouts[@]}"; do
  copies=() plains=() fulls=() toCopy=() toEight=() toPlain=()
  for ((b = 0; b < blocks; b++)); do
    c=$(block_median "$work/$layout.$b.copy") p=$(block_median "$work/$layout.$b.plain")
    f=$(block_median "$work/$layout.$b.full") e=$(block_median "$work/eight.$b.plain")
    copies+=("$c") plains+=("$p") fulls+=("$f")
    toCopy+=("$(awk -v a="$p" -v b="$c" 'BEGIN { print a / b }')")
    toEight+=("$(awk -v a="$p" -v b="$e" 'BEGIN { print a / b }')")
    toPlain+=("$(awk -v a="$f" -v b="$p" 'BEGIN { print a / b }')")
  done
  mb=$(awk -v b="$(wc -c <"$work/$layout.musicxml")" 'BEGIN { printf "%.1f", b / 1e6 }')
  echo "| $layout | $mb | $(spread "${copies[@]}") | $(spread "${plains[@]}") |" \
    "$(spread "${toCopy[@]}") | $(spread "${toEight[@]}") | $(spread "${fulls[@]}") |" \
    "$(spread "${toPlain[@]}") |"
done
