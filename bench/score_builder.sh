# shellcheck shell=bash disable=SC2034,SC2154
# Sourced by the benchmarks, which set root and work. bench_arguments
# SIZE_MB RUNS SCORE... sets size_mb (default 100), runs (default 11), notavo
# ($NOTAVO or build/notavo) and the array `scores` (default_scores when none
# are named); default_scores fills `scores` with the example and the five
# real scores of ../shared/corpus; seconds COMMAND... runs a command and
# prints its wall time; median FILE prints the median of the numbers in FILE;
# describe_machine prints the processor, cores and memory.
describe_machine() {
  grep -m1 'model name' /proc/cpuinfo | sed 's/.*: /machine: /'
  echo "cores: $(nproc), memory: $(awk '/MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo)"
}
bench_arguments() {
  size_mb=${1:-100}
  runs=${2:-11}
  shift $(($# < 2 ? $# : 2))
  notavo=${NOTAVO:-$root/build/notavo}
  scores=("$@")
  [ ${#scores[@]} -gt 0 ] || default_scores
}
default_scores() {
  local corpus=$root/../shared/corpus name
  scores=("$root/examples/ode_to_joy.musicxml")
  for name in Dichterliebe01 ScottJoplin_The_Entertainer JohannSebastianBach_Air \
    JohannSebastianBach_Air.crlf MuzioClementi_SonatinaOpus36No1_Part1; do
    [ -f "$corpus/$name.musicxml" ] && scores+=("$corpus/$name.musicxml")
  done
}
seconds() {
  local start end
  start=$(date +%s%N)
  "$@"
  end=$(date +%s%N)
  awk -v ns=$((end - start)) 'BEGIN { printf "%.4f\n", ns / 1e9 }'
}
median() { sort -n "$1" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# cpu_ms COMMAND... prints the CPU time (user + system) the command took, in
# milliseconds, from perf stat's task-clock.
cpu_ms() { perf stat -x, -e task-clock "$@" 2>&1 >/dev/null | tail -1 | cut -d, -f1; }
# spread VALUE... prints the median of the values and, in brackets, their
# least and greatest: "1.27 (1.25–1.31)".
spread() {
  printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END {
    m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%.2f (%.2f–%.2f)", m, v[1], v[NR] }'
}
# instructions_a_note NOTAVO SCORE OPTIONS... prints callgrind's count of the
# instructions of one run over SCORE, divided by its pitch elements.
instructions_a_note() {
  local bin=$1 score=$2 dir total notes
  shift 2
  dir=$(mktemp -d)
  cp "$score" "$dir/s.musicxml"
  total=$(cd "$dir" && valgrind --tool=callgrind --callgrind-out-file=/dev/null "$bin" "$@" \
    s.musicxml 2>&1 >/dev/null | grep -o 'Collected : [0-9]*' | awk '{ print $3 }')
  notes=$(grep -o '<pitch>' "$score" | wc -l)
  rm -rf "$dir"
  echo $((total / notes))
}

# build_score SCORE TARGET_MB FILTER OUT writes
# OUT, the measures of the first part of SCORE (on lines of their own)
# repeated, whole, to about TARGET_MB megabytes, with the head and tail of the
# score around them; each part is passed through the shell filter FILTER
# ("cat" for none). Uses the folder $work.
build_score() {
  local score=$1 target_mb=$2 filter=$3 out=$4 first last repeats n
  first=$(grep -n -m1 '<measure' "$score" | cut -d: -f1 || true)
  last=$(grep -n -m1 '</part>' "$score" | cut -d: -f1 || true)
  if [ -z "$first" ] || [ -z "$last" ] || [ "$first" -ge "$last" ]; then
    echo "$score: needs measures on lines of their own" >&2
    return 1
  fi
  sed -n "${first},$((last - 1))p" "$score" | eval "$filter" >"$work/measures"
  repeats=$((target_mb * 1048576 / $(wc -c <"$work/measures") + 1))
  cp "$work/measures" "$work/block"
  n=1
  # Doubling keeps this quick for a few hundred megabytes.
  while [ $((n * 2)) -le "$repeats" ]; do
    cat "$work/block" "$work/block" >"$work/block2" && mv "$work/block2" "$work/block"
    n=$((n * 2))
  done
  {
    sed -n "1,$((first - 1))p" "$score" | eval "$filter"
    cat "$work/block"
    # The rest: the first measures of the block, whole.
    head -c $(((repeats - n) * $(wc -c <"$work/measures"))) "$work/block"
    sed -n "$last,\$p" "$score" | eval "$filter"
  } >"$work/pieced"
  # Copied whole: a file put together from many small writes stays in the
  # page cache in small pieces, and reading it costs the system a third more
  # (a 30 MB score: 10.5 ms against 7.7 ms for the bare copy), which would
  # lower every ratio to the copy.
  cp "$work/pieced" "$out"
  rm -f "$work/block" "$work/measures" "$work/pieced"
}
