#!/usr/bin/env bash
# The code's layers, top to bottom: a file may include its own folder's
# headers and those of the folders below it, never one above; `music` knows
# no bytes, so includes nothing of `stream`. Modules include each other
# without a cycle, and code for one platform stands in its own files
# (name_posix.cc, name_win32.cc), not behind conditionals.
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
if hits=$(grep -n '^#include "stream/' src/music/*.h src/music/*.cc); then
  echo "src/music knows no bytes, and may not include from src/stream:"
  echo "$hits"
  status=1
fi
if hits=$(grep -n '_WIN32' $(ls src/*/*.h src/*/*.cc src/main.cc | grep -v -e '_win32\.' -e '_posix\.' -e '_test\.cc$')); then
  echo "code for one platform belongs in name_posix.cc and name_win32.cc:"
  echo "$hits"
  status=1
fi
python3 ci/module_cycles.py || status=1
[ "$status" -eq 0 ] && echo "layers: no include runs back up, no module includes itself round a cycle"
exit "$status"
