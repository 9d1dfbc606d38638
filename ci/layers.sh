#!/usr/bin/env bash
# The code's layers, top to bottom: a file may include its own folder's
# headers and those of the folders below it, never one above.
set -euo pipefail
cd "$(dirname "$0")/.."
layers=(cli transpose io musicxml music stream)
status=0
for ((i = 0; i < ${#layers[@]}; i++)); do
  for ((j = 0; j < i; j++)); do
    above=${layers[j]}
    if hits=$(grep -n "^#include \"$above/" "src/${layers[i]}"/*.h "src/${layers[i]}"/*.cc); then
      echo "src/${layers[i]} may not include from src/$above, which stands above it:"
      echo "$hits"
      status=1
    fi
  done
done
[ "$status" -eq 0 ] && echo "layers: no include runs back up"
exit "$status"
