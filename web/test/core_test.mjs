// The page's core (dist/notavo.js, in Node) against the native tool: every
// score of the corpus, the example and the fuzz seeds, under each kind of
// move, must come out of both byte for byte alike, with the same exit
// status, console and failures. The core is built with WebAssembly's SIMD
// and holds its output whole before writing it, the tool streams it: this
// is where a difference between them would show.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';

import { root, tool, web } from './built.mjs';

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'notavo-core-'));
try {
  // The core is a CommonJS module; the page's package is not.
  fs.copyFileSync(path.join(web, 'dist', 'notavo.js'), path.join(work, 'core.cjs'));
  const core = await createRequire(import.meta.url)(path.join(work, 'core.cjs'))();
  core.FS.mkdir('/w');

  const scores = [path.join(root, 'examples', 'ode_to_joy.musicxml')];
  const corpus = path.join(root, '..', 'shared', 'corpus');
  if (fs.existsSync(corpus)) {
    for (const name of fs.readdirSync(corpus)) {
      if (name.endsWith('.musicxml')) scores.push(path.join(corpus, name));
    }
  }
  const seeds = path.join(root, 'fuzz', 'seeds');
  for (const name of fs.readdirSync(seeds)) scores.push(path.join(seeds, name));

  const moves = [['-key', '3'], ['-key', '-5'], ['-full', '-key', '6'], ['-to', '-Eb'],
                 ['-by', 'm3'], ['-diatonic', '2'], ['-concert'], ['-full', '-key', '1', '-part', 'P1']];
  const native = path.join(work, 'native');
  fs.mkdirSync(native);
  let compared = 0;
  for (const score of scores) {
    const name = path.basename(score).replace(/(\.musicxml)?$/, '.musicxml');
    const bytes = fs.readFileSync(score);
    for (const move of moves) {
      for (const entry of fs.readdirSync(native)) fs.rmSync(path.join(native, entry));
      fs.writeFileSync(path.join(native, name), bytes);
      const run = spawnSync(tool, [...move, name], { cwd: native });
      for (const entry of core.FS.readdir('/w')) {
        if (entry !== '.' && entry !== '..') core.FS.unlink(`/w/${entry}`);
      }
      core.FS.writeFile(`/w/${name}`, bytes);
      const status = core.ccall('notavo_run', 'number', ['string'], [[...move, `/w/${name}`].join('\n')]);
      const what = `${move.join(' ')} ${path.basename(score)}`;
      assert.equal(status, run.status, `${what}: exit status`);
      // The console names the score as it was given: here by its path.
      assert.deepEqual(Buffer.from(core.FS.readFile('/console.txt')).toString('latin1').split('/w/').join(''),
                       run.stdout.toString('latin1'), `${what}: console`);
      assert.equal(Buffer.from(core.FS.readFile('/errors.txt')).toString().split('/w/').join(''),
                   run.stderr.toString(), `${what}: failures`);
      const outputs = fs.readdirSync(native).filter((entry) => entry !== name).sort();
      assert.deepEqual(core.FS.readdir('/w').filter((e) => !['.', '..', name].includes(e)).sort(),
                       outputs, `${what}: files left`);
      for (const output of outputs) {
        assert.ok(Buffer.from(core.FS.readFile(`/w/${output}`)).equals(fs.readFileSync(path.join(native, output))),
                  `${what}: ${output} differs`);
        compared += 1;
      }
    }
  }
  console.log(`core test: ${scores.length} scores under ${moves.length} moves, ${compared} outputs alike in the core and the tool`);
} finally {
  fs.rmSync(work, { recursive: true, force: true });
}
