#!/usr/bin/env bash
# The page's core (web/dist/notavo.js, the tool compiled to WebAssembly) in
# Node against the native process, in the same run: the example repeated to
# SIZE_MB (default 5), `-q -key 3` and `-q -full -key 3`, RUNS (default 21)
# rounds in alternation. The core stays loaded in one Node process (a
# coprocess: were the native runs spawned from it, every page it had
# written would fault again after each fork). It is warm (five runs
# unmeasured first) and timed from the call to its return, the score
# already in its file system, the output removed and the garbage collected
# outside the timed part, as a page does while its user reads (without the
# collection each output's array is fresh memory: about 14 ms of page faults
# for 5 MB on this VM). The native process is timed from its start to its
# end, the output deleted before each run. Also the first three runs in a
# fresh core, and the first after a warm-up on the example, as the page
# warms it when it loads. Medians, with least and greatest.
#
# Usage: bench/page_core.sh [SIZE_MB] [RUNS]   (after web/build.sh and a
#   build into build/; NOTAVO names another native build, CORE another core)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=bench/score_builder.sh
. "$root/bench/score_builder.sh"
size_mb=${1:-5}
runs=${2:-21}
notavo=${NOTAVO:-$root/build/notavo}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
describe_machine
build_score "$root/examples/ode_to_joy.musicxml" "$size_mb" cat "$work/score.musicxml"
mkdir "$work/native"
cp "$work/score.musicxml" "$work/native/"
cp "${CORE:-$root/web/dist/notavo.js}" "$work/core.cjs"
cp "$root/examples/ode_to_joy.musicxml" "$work/example.musicxml"
cat >"$work/core_runs.cjs" <<'JS'
// Reads a command a line: "first", or the arguments of a run ("-q -key 3");
// answers each with a line of milliseconds.
const fs = require('fs');
const readline = require('readline');
const work = process.argv[2];
const createNotavo = require(`${work}/core.cjs`);
const score = fs.readFileSync(`${work}/score.musicxml`);
async function loaded(warm) {
  const core = await createNotavo();
  if (warm) {
    core.FS.writeFile('/example.musicxml', fs.readFileSync(`${work}/example.musicxml`));
    core.ccall('notavo_run', 'number', ['string'], [['-q', '-key', '1', '/example.musicxml'].join('\n')]);
  }
  core.FS.mkdir('/w');
  core.FS.writeFile('/w/score.musicxml', score);
  return core;
}
function timed(core, args) {
  for (const name of core.FS.readdir('/w')) if (name.includes('(')) core.FS.unlink(`/w/${name}`);
  gc();
  const start = process.hrtime.bigint();
  const status = core.ccall('notavo_run', 'number', ['string'], [[...args, '/w/score.musicxml'].join('\n')]);
  const ms = Number(process.hrtime.bigint() - start) / 1e6;
  if (status !== 0) throw new Error(`the core failed: ${status}`);
  return ms;
}
(async () => {
  const core = await loaded(false);
  const lines = readline.createInterface({ input: process.stdin });
  for await (const line of lines) {
    if (line === 'first') {
      const fresh = await loaded(false), warmed = await loaded(true);
      const first = [0, 1, 2].map(() => timed(fresh, ['-q', '-key', '3']).toFixed(0));
      console.log(`${first.join(', ')} ms; after a warm-up: ${timed(warmed, ['-q', '-key', '3']).toFixed(0)} ms`);
    } else {
      console.log(timed(core, line.split(' ')).toFixed(2));
    }
  }
})();
JS
coproc CORE { node --expose-gc "$work/core_runs.cjs" "$work"; }
silenced() { "$@" >/dev/null; }
ask() { echo "$1" >&"${CORE[1]}" && read -r answer <&"${CORE[0]}" && echo "$answer"; }
echo "size: $(($(wc -c <"$work/score.musicxml") / 1048576)) MB; first three runs in a fresh core: $(ask first)"
for args in "-q -key 3" "-q -full -key 3"; do
  for _ in 1 2 3 4 5; do ask "$args" >/dev/null; done
  : >"$work/core.txt"
  : >"$work/native.txt"
  : >"$work/ratio.txt"
  for _ in $(seq "$runs"); do
    core_ms=$(ask "$args")
    rm -f "$work"/native/*'('*
    # shellcheck disable=SC2086
    native_ms=$(cd "$work/native" && seconds silenced "$notavo" $args score.musicxml | awk '{ print $1 * 1000 }')
    echo "$core_ms" >>"$work/core.txt"
    echo "$native_ms" >>"$work/native.txt"
    awk -v c="$core_ms" -v n="$native_ms" 'BEGIN { print c / n }' >>"$work/ratio.txt"
  done
  echo "$args: core $(spread $(cat "$work/core.txt")) ms, native $(spread $(cat "$work/native.txt")) ms," \
    "core/native $(median "$work/ratio.txt")"
done
exec {CORE[1]}>&-
wait
