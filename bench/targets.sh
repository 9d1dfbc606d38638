#!/usr/bin/env bash
# The copy-speed targets, measured: CPU time (user + system, perf stat's
# task-clock) of notavo against a bare 128 KiB read/write copy
# (bench/copy.c) of the same file, on scores repeated to SIZE_MB (default
# 30): the example and The Entertainer as they are laid out (eight spaces),
# and The Entertainer with its <pitch> lines indented by four spaces (a
# layout that costs plain mode an edit a note). For each: `-q -key 3`, the
# trace to /dev/null (`-key 3 > /dev/null`) and `-q -full -key 3`, RUNS
# (default 11) rounds in alternation, outputs deleted outside the timed part;
# first on a quiet machine, then with a busy loop on another core. Medians
# (ms), and the median of each round's ratio.
#
# Three more yardsticks run in each round, with the copy's reads and writes:
# every byte read once in user space and nothing else done (bench/touch.c),
# the least any pass costs that reads the score as notavo does; the same
# with the score read through a memory map (bench/mapped.c), the least one
# costs that reads it where the system keeps it; and a bare rewriter
# without notavo's checks (bench/rewriter.c), what a pass of its kind
# costs.
#
# Usage: bench/targets.sh [SIZE_MB] [RUNS]   (after building into build/;
#   NOTAVO names another build). Needs perf (Debian: linux-perf). The page's
#   core and libraries have scripts of their own: bench/page_core.sh and
#   bench/library.sh.
# shellcheck source=bench/score_builder.sh
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=bench/score_builder.sh
. "$root/bench/score_builder.sh"
size_mb=${1:-30}
runs=${2:-11}
notavo=${NOTAVO:-$root/build/notavo}
work=$(mktemp -d)
busy_pid=""
trap '[ -n "$busy_pid" ] && kill "$busy_pid" 2>/dev/null; rm -rf "$work"' EXIT
cc -O2 -o "$work/copy" "$root/bench/copy.c"
cc -O2 -o "$work/touch" "$root/bench/touch.c"
cc -O2 -o "$work/mapped" "$root/bench/mapped.c"
cc -O2 -o "$work/rewriter" "$root/bench/rewriter.c"
describe_machine
entertainer=$root/../shared/corpus/ScottJoplin_The_Entertainer.musicxml
build_score "$root/examples/ode_to_joy.musicxml" "$size_mb" cat "$work/example.musicxml"
scores=(example)
if [ -f "$entertainer" ]; then
  build_score "$entertainer" "$size_mb" cat "$work/entertainer.musicxml"
  sed -E 's/^ *<pitch>/    <pitch>/' "$work/entertainer.musicxml" >"$work/four.tmp"
  cp "$work/four.tmp" "$work/four-space-pitch.musicxml"
  rm "$work/four.tmp"
  scores+=(entertainer four-space-pitch)
fi

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { print a / b }'; }
measure() {
  local label=$1 score i
  echo "$label:"
  echo "| score | copy | bytes read / copy | read through a map / copy | rewriter / copy | -q -key 3 | / copy | / rewriter | trace to /dev/null | / copy | -q -full -key 3 | / plain |"
  echo "|---|---|---|---|---|---|---|---|---|---|---|---|"
  for score in "${scores[@]}"; do
    local f=$work/$score.musicxml name
    for name in c b m w q t u rb rm rw rq rqw rt ru; do : >"$work/$name"; done
    for ((i = 0; i < runs; i++)); do
      rm -f "$work/out" "$work/$score"\(*
      c=$(cpu_ms "$work/copy" "$f" "$work/out")
      rm -f "$work/out"
      b=$(cpu_ms "$work/touch" "$f" "$work/out")
      rm -f "$work/out"
      m=$(cpu_ms "$work/mapped" "$f" "$work/out")
      rm -f "$work/out"
      w=$(cpu_ms "$work/rewriter" "$f" "$work/out")
      rm -f "$work/out"
      q=$(cpu_ms "$notavo" -q -key 3 "$f")
      rm -f "$work/$score"\(*
      t=$(cpu_ms "$notavo" -key 3 "$f")
      rm -f "$work/$score"\(*
      u=$(cpu_ms "$notavo" -q -full -key 3 "$f")
      echo "$c" >>"$work/c" && echo "$q" >>"$work/q" && echo "$t" >>"$work/t" && echo "$u" >>"$work/u"
      ratio "$b" "$c" >>"$work/rb" && ratio "$m" "$c" >>"$work/rm" && ratio "$w" "$c" >>"$work/rw"
      ratio "$q" "$c" >>"$work/rq" && ratio "$q" "$w" >>"$work/rqw"
      ratio "$t" "$c" >>"$work/rt" && ratio "$u" "$q" >>"$work/ru"
    done
    printf '| %s | %.1f | %.2f | %.2f | %.2f | %.1f | %.2f | %.2f | %.1f | %.2f | %.1f | %.2f |\n' \
      "$score" "$(median "$work/c")" "$(median "$work/rb")" "$(median "$work/rm")" \
      "$(median "$work/rw")" "$(median "$work/q")" \
      "$(median "$work/rq")" "$(median "$work/rqw")" "$(median "$work/t")" "$(median "$work/rt")" \
      "$(median "$work/u")" "$(median "$work/ru")"
  done
}
measure "quiet machine"
(while :; do :; done) &
busy_pid=$!
measure "another core busy"
