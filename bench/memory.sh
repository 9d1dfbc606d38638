#!/usr/bin/env bash
# Peak resident memory and time of notavo on inputs that once made it hold a
# whole line or scan a held tag again and again: a pretty-printed score, a
# minified one, one with no line feed at all, and thirty start tags each cut
# over 65,000 line feeds.
#
# Usage: bench/memory.sh [SIZE_MB]   (default 300; the pretty score is a third
# of it; after building into build/)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
size_mb=${1:-300}
notavo=${NOTAVO:-$root/build/notavo}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
score=$root/examples/ode_to_joy.musicxml

# The measures of the example, whole, repeated to about the size asked, each
# part passed through the filter $2.
build() {
  local target_mb=$1 filter=$2 out=$3 first last repeats n
  first=$(grep -n -m1 '<measure' "$score" | cut -d: -f1)
  last=$(grep -n -m1 '</part>' "$score" | cut -d: -f1)
  sed -n "${first},$((last - 1))p" "$score" | eval "$filter" >"$work/measures"
  repeats=$((target_mb * 1048576 / $(wc -c <"$work/measures") + 1))
  cp "$work/measures" "$work/block"
  n=1
  while [ $((n * 2)) -le "$repeats" ]; do
    cat "$work/block" "$work/block" >"$work/block2" && mv "$work/block2" "$work/block"
    n=$((n * 2))
  done
  { sed -n "1,$((first - 1))p" "$score" | eval "$filter"
    cat "$work/block"
    # The rest: the first measures of the block, whole.
    head -c $(((repeats - n) * $(wc -c <"$work/measures"))) "$work/block"
    sed -n "$last,\$p" "$score" | eval "$filter"; } >"$out"
  rm -f "$work/block" "$work/measures"
}

build $((size_mb / 3)) cat "$work/pretty.musicxml"
# Whole measures are repeated, so a cut measure at the end is cut at a line.
# Minified: no indentation, a line feed only behind each measure.
build "$size_mb" "sed -e 's/^ *//' | tr -d '\\n' | sed -e 's/<\\/measure>/<\\/measure>\\n/g'" \
  "$work/minified.musicxml"
build "$size_mb" "sed -e 's/^ *//' | tr -d '\\n'" "$work/oneline.musicxml"
for ((i = 0; i < 30; i++)); do
  printf '<note><pitch'
  head -c 65000 /dev/zero | tr '\0' '\n'
  printf '><step>C</step><octave>4</octave></pitch></note>'
done >"$work/cut-tags.musicxml"

grep -m1 'model name' /proc/cpuinfo | sed 's/.*: /machine: /'
echo "| input | MB | status | seconds | peak memory |"
echo "|---|---|---|---|---|"
for name in pretty minified oneline cut-tags; do
  file=$work/$name.musicxml
  status=0
  /usr/bin/time -f "%e %M" -o "$work/time" "$notavo" -key 3 "$file" >/dev/null 2>"$work/err" || status=$?
  read -r secs kb < <(tail -1 "$work/time")
  awk -v n="$name" -v b="$(wc -c <"$file")" -v s="$status" -v t="$secs" -v k="$kb" \
    'BEGIN { printf "| %s | %.0f | %d | %.2f | %.1f MB |\n", n, b / 1048576, s, t, k / 1024 }'
  [ "$status" -eq 0 ] || cat "$work/err"
  rm -f "$work/$name(3).musicxml"
done
