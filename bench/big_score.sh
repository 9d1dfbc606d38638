#!/usr/bin/env bash
# Times notavo on a large score: the example's measures repeated until the
# score is about SIZE_MB megabytes (default 200), transposed up a minor third.
# Usage: bench/big_score.sh [SIZE_MB]   (after building into build/)
set -euo pipefail
cd "$(dirname "$0")/.."
size_mb=${1:-200}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
example=examples/ode_to_joy.musicxml
head=$(grep -n '<measure ' "$example" | head -1 | cut -d: -f1)
tail=$(grep -n '</part>' "$example" | cut -d: -f1)
sed -n "$((head)),$((tail - 1))p" "$example" >"$work/measures"
{
  sed -n "1,$((head - 1))p" "$example"
  measures_bytes=$(wc -c <"$work/measures")
  for ((i = 0; i < size_mb * 1048576 / measures_bytes; i++)); do cat "$work/measures"; done
  sed -n "$tail,\$p" "$example"
} >"$work/big.musicxml"
ls -l "$work/big.musicxml" | awk '{printf "score: %.0f MB, ", $5 / 1048576}'
grep -c '<pitch>' "$work/big.musicxml" | awk '{printf "%d notes\n", $1}'
start=$(date +%s.%N)
./build/notavo -key 3 "$work/big.musicxml" >/dev/null
end=$(date +%s.%N)
awk -v s="$start" -v e="$end" -v mb="$size_mb" 'BEGIN { printf "notavo -key 3: %.2f s, %.0f MB/s\n", e - s, mb / (e - s) }'
