#!/usr/bin/env bash
# Peak resident memory and time of notavo on inputs that once made it hold a
# whole line or scan a held tag again and again: a pretty-printed score, a
# minified one, one with no line feed at all, and thirty start tags each cut
# over 65,000 line feeds.
#
# Each input is transposed RUNS times (default 5), its output deleted before
# each run: the median time, and the highest peak.
#
# Usage: bench/memory.sh [SIZE_MB] [RUNS]   (default 300 and 5; the pretty
# score is a third of SIZE_MB; after building into build/)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
size_mb=${1:-300}
runs=${2:-5}
notavo=${NOTAVO:-$root/build/notavo}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
score=$root/examples/ode_to_joy.musicxml

# shellcheck source=bench/score_builder.sh
. "$root/bench/score_builder.sh"

build_score "$score" $((size_mb / 3)) cat "$work/pretty.musicxml"
# Whole measures are repeated, so a cut measure at the end is cut at a line.
# Minified: no indentation, a line feed only behind each measure.
build_score "$score" "$size_mb" "sed -e 's/^ *//' | tr -d '\\n' | sed -e 's/<\\/measure>/<\\/measure>\\n/g'" \
  "$work/minified.musicxml"
build_score "$score" "$size_mb" "sed -e 's/^ *//' | tr -d '\\n'" "$work/oneline.musicxml"
for ((i = 0; i < 30; i++)); do
  printf '<note><pitch'
  head -c 65000 /dev/zero | tr '\0' '\n'
  printf '><step>C</step><octave>4</octave></pitch></note>'
done >"$work/cut-tags.musicxml"

grep -m1 'model name' /proc/cpuinfo | sed 's/.*: /machine: /'
echo "median time and highest peak of $runs runs"
echo "| input | MB | status | seconds | peak memory |"
echo "|---|---|---|---|---|"
for name in pretty minified oneline cut-tags; do
  file=$work/$name.musicxml
  status=0
  rm -f "$work/runs"
  for ((run = 0; run < runs; run++)); do
    rm -f "$work/$name(3).musicxml"
    /usr/bin/time -f "%e %M" -o "$work/time" "$notavo" -key 3 "$file" >/dev/null 2>"$work/err" || status=$?
    tail -1 "$work/time" >>"$work/runs"
    [ "$status" -eq 0 ] || break
  done
  secs=$(cut -d' ' -f1 "$work/runs" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
  kb=$(cut -d' ' -f2 "$work/runs" | sort -n | tail -1)
  awk -v n="$name" -v b="$(wc -c <"$file")" -v s="$status" -v t="$secs" -v k="$kb" \
    'BEGIN { printf "| %s | %.0f | %d | %.2f | %.1f MB |\n", n, b / 1048576, s, t, k / 1024 }'
  [ "$status" -eq 0 ] || cat "$work/err"
  rm -f "$work/$name(3).musicxml"
done
