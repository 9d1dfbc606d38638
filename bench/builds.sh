#!/usr/bin/env bash
# Compares builds of notavo on one score, in CPU time (user + system, perf
# stat's task-clock) against the bare copy (bench/copy.c), and in page
# faults: RUNS rounds (default 31), each timing the copy and then every build
# once, the outputs of all deleted before each run (outside the timing).
# Medians (ms), and the median of each round's ratio to the copy.
#
# Every run is pinned to one core (CORE, default 0): on a virtual machine
# whose cores run at different speeds, a run lands on either, and the
# medians of two builds then differ by the cores more than by the builds.
#
# Usage: bench/builds.sh SCORE "OPTIONS" NOTAVO...
#   e.g. bench/builds.sh big.musicxml "-q -key 3" before/notavo build/notavo
# (build the score with bench/score_builder.sh's build_score).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=bench/score_builder.sh
. "$root/bench/score_builder.sh"
[ $# -ge 3 ] || { sed -n '2,16p' "$0"; exit 2; }
score=$(realpath "$1")
options=$2
shift 2
builds=()
for build in "$@"; do builds+=("$(realpath "$build")"); done
runs=${RUNS:-31}
core=${CORE:-0}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cc -O2 -o "$work/copy" "$root/bench/copy.c"
cp "$score" "$work/score.musicxml"
describe_machine
echo "score: $(basename "$score") ($(stat -c %s "$score") bytes); options: $options; core $core; $runs rounds"

# One pinned run: its CPU time in ms and its page faults, as "ms faults".
pinned() {
  taskset -c "$core" perf stat -x, -e task-clock,page-faults "$@" 2>&1 >/dev/null |
    awk -F, '/task-clock/ { ms = $1 } /page-faults/ { faults = $1 } END { print ms, faults }'
}
clean() { rm -f "$work/out.copy" "$work"/score\(*; }

: >"$work/copy.ms"
for i in "${!builds[@]}"; do : >"$work/$i.ms" && : >"$work/$i.ratio" && : >"$work/$i.faults"; done
for ((round = 0; round < runs; round++)); do
  clean
  read -r copy_ms copy_faults < <(pinned "$work/copy" "$work/score.musicxml" "$work/out.copy")
  echo "$copy_ms" >>"$work/copy.ms"
  for i in "${!builds[@]}"; do
    clean
    # shellcheck disable=SC2086
    read -r ms faults < <(cd "$work" && pinned "${builds[$i]}" $options score.musicxml)
    echo "$ms" >>"$work/$i.ms"
    echo "$faults" >>"$work/$i.faults"
    awk -v a="$ms" -v b="$copy_ms" 'BEGIN { print a / b }' >>"$work/$i.ratio"
  done
done
clean
echo "| build | CPU (ms) | / copy | page faults |"
echo "|---|---|---|---|"
printf '| copy | %.2f | 1.00 | %s |\n' "$(median "$work/copy.ms")" "$copy_faults"
for i in "${!builds[@]}"; do
  printf '| %s | %.2f | %.3f | %s |\n' "${builds[$i]}" "$(median "$work/$i.ms")" \
    "$(median "$work/$i.ratio")" "$(median "$work/$i.faults")"
done
