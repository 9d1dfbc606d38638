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
#    outside the timed part; medians of RUNS (default 11) rounds.
#
# Usage: bench/layouts.sh [SIZE_MB] [RUNS] [SCORE]   (after building into build/; NOTAVO names another)
# Needs valgrind and perf (Debian: valgrind, linux-perf).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=bench/score_builder.sh
. "$root/bench/score_builder.sh"
size_mb=${1:-30}
runs=${2:-11}
score=${3:-$root/../shared/corpus/ScottJoplin_The_Entertainer.musicxml}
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
cpu_ms() { perf stat -x, -e task-clock "$@" 2>&1 >/dev/null | tail -1 | cut -d, -f1; }
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

describe_machine
build_score "$score" 3 cat "$work/small.musicxml"
build_score "$score" "$size_mb" cat "$work/big.musicxml"
notes=$(grep -o '<pitch>' "$work/small.musicxml" | wc -l)
echo "instructions a note (callgrind, $notes notes):"
echo "| layout | plain | -full -key 3 |"
echo "|---|---|---|"
for layout in "${layouts[@]}"; do
  lay "$layout" "$work/small.musicxml" "$work/s.musicxml"
  row="| $layout"
  for options in "-key 3" "-full -key 3"; do
    rm -f "$work"/s\(*
    # shellcheck disable=SC2086
    total=$(cd "$work" && valgrind --tool=callgrind --callgrind-out-file=/dev/null "$notavo" \
      $options s.musicxml 2>&1 >/dev/null | grep -o 'Collected : [0-9]*' | awk '{ print $3 }')
    row="$row | $((total / notes))"
  done
  echo "$row |"
done
echo
echo "CPU time, $size_mb MB, medians of $runs rounds (ms):"
echo "| layout | MB | copy | plain | plain / copy | plain / eight | -full | -full / plain |"
echo "|---|---|---|---|---|---|---|---|"
for layout in "${layouts[@]}"; do lay "$layout" "$work/big.musicxml" "$work/$layout.musicxml"; done
for ((i = 0; i < runs; i++)); do
  for layout in "${layouts[@]}"; do
    rm -f "$work/out" "$work/$layout"\(*
    cpu_ms "$work/copy" "$work/$layout.musicxml" "$work/out" >>"$work/$layout.copy"
    rm -f "$work/$layout"\(*
    cpu_ms "$notavo" -key 3 "$work/$layout.musicxml" >>"$work/$layout.plain"
    rm -f "$work/$layout"\(*
    cpu_ms "$notavo" -full -key 3 "$work/$layout.musicxml" >>"$work/$layout.full"
  done
done
eight=$(median <"$work/eight.plain")
for layout in "${layouts[@]}"; do
  c=$(median <"$work/$layout.copy") p=$(median <"$work/$layout.plain") f=$(median <"$work/$layout.full")
  mb=$(awk -v b="$(wc -c <"$work/$layout.musicxml")" 'BEGIN { printf "%.1f", b / 1e6 }')
  awk -v l="$layout" -v mb="$mb" -v c="$c" -v p="$p" -v f="$f" -v e="$eight" 'BEGIN {
    printf "| %s | %s | %.1f | %.1f | %.2f | %.2f | %.1f | %.2f |\n", l, mb, c, p, p / c, p / e, f, f / p }'
done
