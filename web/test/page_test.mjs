// The page in a real browser (Debian's chromium, headless, through
// puppeteer-core): it is given the example score, a compressed score and one
// that cannot be transposed; what it offers to download must be exactly what
// the command-line tool writes for the same choices, the failure must be
// shown as one, and both drawings must appear. Takes the README's
// screenshot. Builds the page (web/build.sh) and the tool (build/notavo)
// where they are missing.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

import { root, tool, web } from './built.mjs';

const browserPath = process.env.CHROMIUM || '/usr/bin/chromium';
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'notavo-page-'));

// The scores: the example, the same compressed, and one cut short.
const example = path.join(work, 'ode_to_joy.musicxml');
fs.copyFileSync(path.join(root, 'examples', 'ode_to_joy.musicxml'), example);
const compressed = path.join(work, 'ode.mxl');
execFileSync('python3', ['-c', `
import zipfile, sys
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('META-INF/container.xml', '<container><rootfiles><rootfile full-path="score.musicxml"/></rootfiles></container>')
    z.write(sys.argv[2], 'score.musicxml')
`, compressed, example]);
// Beside them, files a musician may drop that are no scores: a PDF, and a
// text renamed as a score.
const pdf = path.join(work, 'part.pdf');
fs.writeFileSync(pdf, '%PDF-1.4\n');
const text = path.join(work, 'notes.musicxml');
fs.writeFileSync(text, 'shopping: bread, milk\n');
const broken = path.join(work, 'broken.musicxml');
fs.writeFileSync(broken, '<score-partwise><part id="P1"><measure number="1"><note><pitch><step>H');

// What the command line writes for `args`, by output name.
function toolOutputs(args) {
  const folder = fs.mkdtempSync(path.join(work, 'cli-'));
  for (const score of [example, compressed]) fs.copyFileSync(score, path.join(folder, path.basename(score)));
  execFileSync(tool, [...args, 'ode_to_joy.musicxml', 'ode.mxl'], { cwd: folder, stdio: 'ignore' });
  const outputs = {};
  for (const name of fs.readdirSync(folder)) {
    if (name.includes('(')) outputs[name] = fs.readFileSync(path.join(folder, name));
  }
  return outputs;
}

// The page, served as any static server serves it.
const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css' };
const server = http.createServer((request, response) => {
  const file = path.join(web, decodeURIComponent(new URL(request.url, 'http://x').pathname));
  if (!file.startsWith(web) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
    response.writeHead(404).end();
    return;
  }
  response.writeHead(200, { 'content-type': types[path.extname(file)] || 'application/octet-stream' });
  fs.createReadStream(file).pipe(response);
});
await new Promise((listening) => server.listen(0, '127.0.0.1', listening));

const browser = await puppeteer.launch({
  executablePath: browserPath, headless: true, args: ['--no-sandbox', '--disable-gpu'],
});
try {
  const page = await browser.newPage();
  await page.setViewport({ width: 1200, height: 1400 });
  const problems = [];
  page.on('pageerror', (error) => problems.push(String(error)));
  page.on('console', (message) => { if (process.env.DEBUG) console.log('page:', message.text()); });
  await page.goto(`http://127.0.0.1:${server.address().port}/index.html`);
  await page.waitForFunction(() => window.notavoReady === true, { timeout: 60000 }).catch((e) => {
    throw new Error(`the page did not start: ${problems.join('; ')}`, { cause: e });
  });

  // Each choice, the arguments the tool is given for it, and what the cut
  // score fails with (a fit measures the score first, and finds no notes).
  const cut = /ends inside a <pitch> element/;
  // A value out of range is refused in the field's own words, and nothing runs.
  await (await page.$('#scores')).uploadFile(example);
  await page.select('#move', 'full');
  await page.$eval('#amount', (field) => { field.value = '13'; });
  await page.click('#transpose');
  assert.equal(await page.$eval('#amount-problem', (p) => p.textContent),
               'The semitones must be a whole number from -12 to 12, not 0.');
  assert.equal(await page.evaluate(() => window.notavoResults.length), 0);

  for (const [move, value, args, instrument, failure, way = ''] of [
    ['plain', '-2', ['-key', '-2'], '', cut],
    ['to', 'Bb', ['-to', 'Bb'], '', cut],
    ['to', 'Bb', ['-to', '+Bb'], '', cut, '+'],
    ['to', 'Eb', ['-to', '-Eb'], '', cut, '-'],
    ['full', '3', ['-full', '-key', '3'], '', cut],
    ['fit', 'alto', ['-fit', 'alto'], '', /no part has pitched notes to fit/],
    ['none', '', ['-for', 'clarinet'], 'clarinet', /lists no parts/],
  ]) {
    const input = await page.$('#scores');
    await input.uploadFile(example, compressed, broken, pdf, text);
    await page.select('#move', move);
    await page.select('#instrument', instrument);
    if (move === 'to') await page.select('#way', way);
    await page.$eval('#amount', (field, v) => { field.value = v; field.dispatchEvent(new Event('input')); }, value);
    // A new key shows, score by score, the amount it will take before anything runs.
    const planned = await page.$eval('#amount-plan', (list) => list.textContent);
    // For a new key: what the page says before the run, and after it.
    const words = {
      '-to Bb': ['D major to B♭ major, down a major third, 4 semitones',
                 'ode_to_joy(-4).musicxml: down a major third, 4 semitones, D major to B♭ major; ' +
                 'the notes B♭3–C♯5, now G♭3–A4'],
      '-to +Bb': ['D major to B♭ major, up a minor sixth, 8 semitones',
                  'ode_to_joy(8).musicxml: up a minor sixth, 8 semitones, D major to B♭ major; ' +
                  'the notes B♭3–C♯5, now G♭4–A5'],
      '-to -Eb': ['D major to E♭ major, down a major seventh, 11 semitones',
                  'ode_to_joy(-11).musicxml: down a major seventh, 11 semitones, D major to E♭ major; ' +
                  'the notes B♭3–C♯5, now C♭3–D4'],
    }[args.join(' ')];
    assert.equal(planned.includes(`ode_to_joy.musicxml: ${words ? words[0] : ''}.`), !!words, planned);
    await page.click('#transpose');
    await page.waitForFunction(() => window.notavoResults.length === 4, { timeout: 60000 });
    const results = await page.evaluate(() => window.notavoResults.map((r) => ({
      name: r.outputName, bytes: r.bytes ? Array.from(r.bytes) : null, failure: r.report.failure,
    })));
    const expected = toolOutputs(args);
    assert.equal(results.length, 4);
    // The text renamed as a score: no notes, nothing to download.
    assert.equal(results[3].bytes, null);
    assert.match(results[3].failure, /holds no notes|no part has pitched notes|lists no parts/);
    assert.match(await page.$eval('#refused', (list) => list.textContent),
                 /part\.pdf: a PDF: notavo reads MusicXML/);
    for (const result of results.slice(0, 2)) {
      assert.ok(result.name in expected, `${args.join(' ')}: ${result.name} is not what the tool writes`);
      assert.deepEqual(Buffer.from(result.bytes), expected[result.name], `${result.name} differs`);
    }
    assert.equal(results[2].bytes, null);
    assert.match(results[2].failure, failure);
    const shown = await page.$eval('#results', (box) => box.textContent);
    assert.match(shown, /broken\.musicxml.*cannot be transposed/s);
    // A fit says what it chose, a part for an instrument what lies outside.
    if (move === 'fit') assert.match(shown, /Fitted: Melody .* into alto F3–D5: -2, D major to C major/);
    // What became of the score, in a musician's words.
    if (words) assert.ok(shown.includes(words[1]), shown);
    if (instrument) assert.match(shown, /Transposed into ode_to_joy\(clarinet\)\.musicxml/);
  }
  // Both drawings of the first score, drawn.
  const drawn = (result) => `[...document.querySelectorAll('.result:nth-child(${result}) .drawing img')]` +
    '.filter((image) => image.complete && image.naturalWidth > 0).length === 2';
  await page.waitForFunction(drawn(1), { timeout: 60000 });
  assert.deepEqual(problems, []);
  const shot = path.join(root, 'doc', 'images', 'web_page.png');
  await page.screenshot({ path: shot });
  // Parts by name across scores: the clarinet is P2 of one duet and P1 of
  // the other; the example, which has none, is passed over.
  const duet = (first, second) => `<?xml version="1.0" encoding="UTF-8"?>
<score-partwise version="4.0"><part-list>
<score-part id="P1"><part-name>${first}</part-name></score-part>
<score-part id="P2"><part-name>${second}</part-name></score-part></part-list>
<part id="P1"><measure number="1"><note><pitch><step>C</step><octave>5</octave></pitch><duration>1</duration></note></measure></part>
<part id="P2"><measure number="1"><note><pitch><step>E</step><octave>4</octave></pitch><duration>1</duration></note></measure></part>
</score-partwise>
`;
  const duetA = path.join(work, 'a.musicxml'), duetB = path.join(work, 'b.musicxml');
  fs.writeFileSync(duetA, duet('Flute', 'Clarinet'));
  fs.writeFileSync(duetB, duet('Clarinet', 'Oboe'));
  await (await page.$('#scores')).uploadFile(duetA, duetB, example);
  await page.select('#move', 'full');
  await page.select('#instrument', '');
  await page.$eval('#amount', (field) => { field.value = '2'; });
  await page.waitForFunction(() => document.querySelectorAll('#parts input').length === 4);
  await page.$eval('#parts input[value="Clarinet"]', (box) => { box.checked = true; });
  await page.click('#transpose');
  await page.waitForFunction(() => window.notavoResults.length === 3, { timeout: 60000 });
  const byParts = await page.evaluate(() => window.notavoResults.map((r) => ({
    name: r.outputName, bytes: r.bytes ? Array.from(r.bytes) : null, passedOver: !!r.passedOver,
  })));
  for (const [result, score, id] of [[byParts[0], duetA, 'P2'], [byParts[1], duetB, 'P1']]) {
    const folder = fs.mkdtempSync(path.join(work, 'parts-'));
    fs.copyFileSync(score, path.join(folder, path.basename(score)));
    execFileSync(tool, ['-q', '-full', '-key', '2', '-part', id, path.basename(score)],
                 { cwd: folder, stdio: 'ignore' });
    const expected = fs.readdirSync(folder).find((name) => name.includes('('));
    assert.equal(result.name, expected);
    assert.deepEqual(Buffer.from(result.bytes), fs.readFileSync(path.join(folder, expected)));
  }
  assert.ok(byParts[2].passedOver);
  assert.match(await page.$eval('#status', (p) => p.textContent), /2 of 3 transposed, 1 passed over/);

  // A score in a flat key: its range is told as it and its output spell
  // them, before and after.
  const flat = path.join(work, 'flat.musicxml');
  fs.writeFileSync(flat, `<?xml version="1.0" encoding="UTF-8"?>
<score-partwise version="4.0"><part-list>
<score-part id="P1"><part-name>Voice</part-name></score-part></part-list>
<part id="P1"><measure number="1"><attributes><divisions>1</divisions><key><fifths>-1</fifths></key></attributes>
<note><pitch><step>B</step><alter>-1</alter><octave>3</octave></pitch><duration>1</duration></note>
<note><pitch><step>F</step><octave>4</octave></pitch><duration>1</duration></note></measure></part>
</score-partwise>
`);
  await (await page.$('#scores')).uploadFile(flat);
  await page.select('#move', 'full');
  await page.$eval('#amount', (field) => { field.value = '5'; });
  await page.click('#transpose');
  await page.waitForFunction(() => window.notavoResults.length === 1, { timeout: 60000 });
  assert.match(await page.$eval('#results', (box) => box.textContent),
               /flat\(5\)\.musicxml: up a perfect fourth, 5 semitones, F major to B♭ major; the notes B♭3–F4, now E♭4–B♭4/);

  // On a phone's screen nothing scrolls sideways.
  await page.setViewport({ width: 390, height: 844 });
  assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= 390),
            'the page scrolls sideways on a phone');
  // Every control is named for a screen reader.
  const tree = await page.accessibility.snapshot({ interestingOnly: true });
  const unnamed = [];
  const walk = (node) => {
    if (['button', 'combobox', 'textbox', 'checkbox'].includes(node.role) && !node.name) unnamed.push(node.role);
    for (const child of node.children || []) walk(child);
  };
  walk(tree);
  assert.deepEqual(unnamed, []);
  await page.setViewport({ width: 1200, height: 1400 });

  // A UTF-16 score is drawn, and a 1 MB score is drawn without holding the
  // page's main thread up for more than 200 ms at a time.
  const odeText = fs.readFileSync(example, 'utf8');
  const utf16 = path.join(work, 'ode16.musicxml');
  fs.writeFileSync(utf16, Buffer.from('\ufeff' + odeText.replace('encoding="UTF-8"', 'encoding="UTF-16"'), 'utf16le'));
  const firstMeasure = odeText.indexOf('<measure');
  const lastMeasureEnd = odeText.lastIndexOf('</measure>') + '</measure>'.length;
  const measures = odeText.slice(odeText.indexOf('</measure>', firstMeasure) + 10, lastMeasureEnd)
    .replace(/<attributes>[\s\S]*?<\/attributes>/g, '');
  let body = '';
  while (body.length < 1 << 20) body += measures;
  const big = path.join(work, 'big.musicxml');
  fs.writeFileSync(big, odeText.slice(0, lastMeasureEnd) + body + odeText.slice(lastMeasureEnd));
  await (await page.$('#scores')).uploadFile(utf16, big);
  await page.select('#move', 'full');
  await page.$eval('#amount', (field) => { field.value = '2'; });
  await page.click('#transpose');
  await page.waitForFunction(() => window.notavoResults.length === 2, { timeout: 60000 });
  await page.evaluate(() => {
    window.longTasks = [];
    new PerformanceObserver((list) => {
      for (const task of list.getEntries()) window.longTasks.push(task.duration);
    }).observe({ type: 'longtask' });
  });
  await page.waitForFunction(`(${drawn(1)}) && (${drawn(2)})`, { timeout: 300000 });
  const longest = await page.evaluate(() => Math.max(0, ...window.longTasks));
  assert.ok(longest < 200, `the page was held up ${longest} ms while a 1 MB score was drawn`);

  // Not asserted (timings are no test), but shown: when the page was usable
  // and how long the first Transpose took (four scores, each measured
  // before and after).
  const timings = await page.evaluate(() => window.notavoTimings);
  console.log('page test: downloads as the tool writes them, failure shown, drawings made;', shot,
              `; usable after ${Math.round(timings.ready)} ms, first Transpose ${Math.round(timings.runs[0])} ms;`,
              `longest task while a 1 MB score was drawn: ${Math.round(longest)} ms`);
} finally {
  await browser.close();
  server.close();
  fs.rmSync(work, { recursive: true, force: true });
}
