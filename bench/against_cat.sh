#!/usr/bin/env bash
# Times notavo against cat on large scores, in alternation on the same file,
# idle and with one other core kept busy.
#
# Each score is made by repeating the measures of a SCORE until it is about
# SIZE_MB megabytes (default 100). notavo transposes it up a minor third with
# its console to /dev/null; cat copies it to a new file. Before every timed
# run the output of both is deleted, so neither pays for putting an older
# file away. For each score it prints the median of RUNS runs of each
# (default 11), their ratio, and the median of the ratios of the runs taken
# side by side, which the machine's drift from minute to minute moves less;
# the same with a busy loop on another core; and notavo's peak resident
# memory.
#
# Usage: bench/against_cat.sh [SIZE_MB] [RUNS] [SCORE...]   (after building into build/)
# Without scores: the example and the five real scores of ../shared/corpus.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=bench/score_builder.sh
. "$root/bench/score_builder.sh"
bench_arguments "$@"
work=$(mktemp -d)
busy_pid=""
trap '[ -n "$busy_pid" ] && kill "$busy_pid" 2>/dev/null; rm -rf "$work"' EXIT

copy() { cat "$work/big.musicxml" >"$work/copy"; }
transpose() { "$notavo" -key 3 "$work/big.musicxml" >/dev/null; }

# Alternating runs, outputs deleted before each; prints "notavo cat pairs":
# the medians, and the median of each notavo run over the cat run after it.
measure() {
  rm -f "$work/notavo.times" "$work/cat.times"
  for ((i = 0; i < runs; i++)); do
    rm -f "$work/big(3).musicxml"
    seconds transpose >>"$work/notavo.times"
    rm -f "$work/copy"
    seconds copy >>"$work/cat.times"
  done
  paste "$work/notavo.times" "$work/cat.times" | awk '{ print $1 / $2 }' >"$work/pair.ratios"
  echo "$(median "$work/notavo.times") $(median "$work/cat.times") $(median "$work/pair.ratios")"
}

describe_machine
echo "median of $runs runs; times in seconds"
echo "| score | MB | notes | notavo | cat | ratio | of pairs | notavo, one core busy | cat, one core busy | ratio | of pairs | peak memory |"
echo "|---|---|---|---|---|---|---|---|---|---|---|---|"
for score in "${scores[@]}"; do
  build_score "$score" "$size_mb" cat "$work/big.musicxml" || continue
  bytes=$(wc -c <"$work/big.musicxml")
  notes=$(grep -o '<pitch>' "$work/big.musicxml" | wc -l)
  copy && transpose  # warm the page cache
  read -r idle_notavo idle_cat idle_pairs < <(measure)
  (while :; do :; done) &
  busy_pid=$!
  read -r busy_notavo busy_cat busy_pairs < <(measure)
  kill "$busy_pid" && wait "$busy_pid" 2>/dev/null || true
  busy_pid=""
  rm -f "$work/big(3).musicxml"
  /usr/bin/time -f "%M" -o "$work/peak" "$notavo" -key 3 "$work/big.musicxml" >/dev/null
  awk -v s="$(basename "$score" .musicxml)" -v b="$bytes" -v n="$notes" -v k="$(cat "$work/peak")" \
    -v ina="$idle_notavo" -v ica="$idle_cat" -v ipa="$idle_pairs" \
    -v bna="$busy_notavo" -v bca="$busy_cat" -v bpa="$busy_pairs" 'BEGIN {
    printf "| %s | %.0f | %d | %.3f | %.3f | %.2f | %.2f | %.3f | %.3f | %.2f | %.2f | %.1f MB |\n",
           s, b / 1048576, n, ina, ica, ina / ica, ipa, bna, bca, bna / bca, bpa, k / 1024 }'
  rm -f "$work/big.musicxml" "$work/big(3).musicxml" "$work/copy"
done
