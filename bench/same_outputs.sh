#!/usr/bin/env bash
# Checks that two builds of notavo make the same of every score: the example,
# the scores of ../shared/corpus and the fuzz seeds, under a set of options
# each, the trace shown (to a file) and quiet: the same output bytes, the
# same console and errors, the same exit status. A change meant to make
# notavo faster must leave all of it as it was.
#
# Usage: bench/same_outputs.sh BEFORE AFTER   (two built notavo binaries)
# Prints each difference, then how many runs were compared; exits 1 on any.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
[ $# -eq 2 ] || { sed -n '2,9p' "$0"; exit 2; }
before=$(realpath "$1")
after=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir "$work/scores"
cp "$root/examples/"*.musicxml "$work/scores/"
for score in "$root/../shared/corpus/"*.musicxml "$root/../shared/corpus/"*.mxl; do
  [ -f "$score" ] && cp "$score" "$work/scores/"
done
for seed in "$root/fuzz/seeds/"*; do cp "$seed" "$work/scores/seed-$(basename "$seed").musicxml"; done

options=("-key 3" "-key -5" "-full -key 2" "-full -key -1" "-to Eb" "-by -d4" "-diatonic 2"
  "-concert" "-written" "-fit alto" "-for clarinet" "-range")

# One run of BUILD with OPTIONS over SCORE in a folder of its own: what it
# left there, what it printed, and its status, into DIR.
run() {
  local build=$1 options=$2 score=$3 dir=$4 status=0
  mkdir -p "$dir"
  cp "$work/scores/$score" "$dir/"
  # shellcheck disable=SC2086
  (cd "$dir" && "$build" $options "$score" >console 2>errors) || status=$?
  echo "$status" >"$dir/status"
}

compared=0
differed=0
for score in $(ls "$work/scores"); do
  for option in "${options[@]}"; do
    for quiet in "" "-q"; do
      rm -rf "$work/a" "$work/b"
      run "$before" "$quiet $option" "$score" "$work/a"
      run "$after" "$quiet $option" "$score" "$work/b"
      compared=$((compared + 1))
      if ! diff -r "$work/a" "$work/b" >/dev/null; then
        differed=$((differed + 1))
        echo "differs: $score, $quiet $option"
      fi
    done
  done
done
echo "$compared runs compared, $differed differ"
[ "$differed" -eq 0 ]
