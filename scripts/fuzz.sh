#!/usr/bin/env bash
# Builds the libFuzzer target and runs it from the seeds for SECONDS seconds
# (default 60). A finding is kept in fuzz-findings/ and fails the run; make
# it a regression test and a seed before fixing it.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp fuzz/seeds/* "$work/"
mkdir -p fuzz-findings
status=0
./build-fuzz/notavo_fuzz -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix=fuzz-findings/ -print_final_stats=1 "$work" >"$work.log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  grep -v -E '^#[0-9]+' "$work.log" | tail -60
  echo "fuzzing found a fault: see fuzz-findings/"
else
  grep -E '^(Done|stat::)' "$work.log"
fi
rm -f "$work.log"
exit "$status"
