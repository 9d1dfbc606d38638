// The page: scores chosen or dropped, the choices turned into notavo's own
// arguments, each score run through notavo itself (dist/notavo.js, the tool
// compiled to WebAssembly) and drawn before and after by Verovio.
'use strict';

// (`parts`: each part's name, with the scores that have a part of that name
// and its id in each.)
const state = { scores: [], results: [], notavo: null, instruments: [], run: 0,
                parts: new Map(), timings: {} };
window.notavoResults = state.results;  // read by the page's test
// When the page became usable, and how long each run of Transpose took
// (ms), read by the page's test.
window.notavoTimings = state.timings;

const $ = (id) => document.getElementById(id);
const hints = {
  full: ['Semitones', '3', '-12 to 12: 3 is a minor third up, -2 a tone down.'],
  plain: ['Semitones', '3', '-12 to 12: 3 is a minor third up, -2 a tone down.'],
  to: ['New key', 'Eb', 'Its tonic: a letter, then # or b (Eb, F#, C); the mode stays.'],
  by: ['Interval', 'M3', 'A quality and a number, - for down: M3, -P5, d4, m10.'],
  diatonic: ['Steps', '2', 'Letters within the key: 2 is a third up in the key, -7 an octave down.'],
  none: ['', '', 'Only transposing instruments move, to concert pitch or back.'],
  fit: ['Range or voice', 'alto',
        'A range with octaves (A3-E5, C4 is middle C) or a voice or instrument: alto, tenor, clarinet…'],
};

// The parts ticked, by name.
function tickedParts() {
  return [...document.querySelectorAll('#parts input:checked')].map((box) => box.value);
}

// The arguments notavo is given for the choices made, for the score
// `index`: the ticked parts by its own ids.
function argumentsFor(index) {
  const move = $('move').value;
  const value = $('amount').value.trim();
  const args = ['-q'];
  const parts = tickedParts().flatMap((name) => {
    const found = state.parts.get(name).find((p) => p.score === index);
    return found ? ['-part', found.id] : [];
  });
  if (move === 'fit') args.push('-fit', value);
  if ($('instrument').value) {
    // The part keeps its sound: only a fit moves the score first.
    return [...args, '-for', $('instrument').value, ...parts];
  }
  if (move === 'full') args.push('-full', '-key', value);
  if (move === 'plain') args.push('-key', value);
  if (move === 'to') args.push('-to', $('way').value + value);
  if (move === 'by') args.push('-by', value);
  if (move === 'diatonic') args.push('-diatonic', value);
  if ($('pitch').value) args.push('-' + $('pitch').value);
  return [...args, ...parts];
}

function decode(bytes, encoding) { return new TextDecoder(encoding).decode(bytes); }

// The parts of the score at `path` as notavo measures them (-range -json):
// each part's notes, its written span and its key.
function measure(path) {
  const { FS } = state.notavo;
  if (state.notavo.ccall('notavo_run', 'number', ['string'], [['-range', '-json', path].join('\n')]) !== 0) {
    return null;
  }
  return decode(FS.readFile('/console.txt'), 'utf-8').split('\n').filter(Boolean).map((line) => JSON.parse(line));
}

// Transposes one score with notavo, in a folder of its own.
function transpose(score, index, args) {
  const { FS } = state.notavo;
  const folder = `/work/${index}`;
  FS.mkdir(folder);
  const path = `${folder}/${score.name}`;
  FS.writeFile(path, score.bytes);
  const status = state.notavo.ccall('notavo_run', 'number', ['string'], [[...args, path].join('\n')]);
  const consoleText = decode(FS.readFile('/console.txt'), 'shift_jis');
  const errorsText = decode(FS.readFile('/errors.txt'), 'utf-8');
  const result = { input: score, status, report: reportOf(consoleText, errorsText, folder) };
  for (const name of FS.readdir(folder)) {
    if (name === '.' || name === '..') continue;
    if (name !== score.name && !name.startsWith('.')) {
      result.outputName = name;
      result.bytes = FS.readFile(`${folder}/${name}`);
    }
  }
  if (!result.report.failure) {
    const before = summaryOf(measure(path));
    if (before.notes === 0) {
      // Nothing a musician would call a score: nothing to download.
      result.report.failure = 'it holds no notes: is it a MusicXML score?';
      result.bytes = null;
      result.outputName = undefined;
    } else if (result.outputName) {
      result.report.change = changeOf(result.outputName, before,
                                       summaryOf(measure(`${folder}/${result.outputName}`)));
    }
  }
  for (const name of FS.readdir(folder)) {
    if (name !== '.' && name !== '..') FS.unlink(`${folder}/${name}`);
  }
  FS.rmdir(folder);
  return result;
}

// What a new key means for each score, before anything runs: the amount
// notavo will move it by and the keys, as its own plan finds them.
function showPlan() {
  const list = $('amount-plan');
  const value = $('amount').value.trim();
  if ($('move').value !== 'to' || !state.notavo || problemWith('to', value)) {
    list.replaceChildren();
    return;
  }
  const { FS } = state.notavo;
  list.replaceChildren(...state.scores.map((score) => {
    FS.mkdir('/work/plan');
    const path = `/work/plan/${score.name}`;
    FS.writeFile(path, score.bytes);
    const failed = state.notavo.ccall('notavo_plan', 'number', ['string'],
                                      [['-to', $('way').value + value, path].join('\n')]);
    FS.unlink(path);
    FS.rmdir('/work/plan');
    const plan = JSON.parse(decode(FS.readFile('/plan.json'), 'utf-8'));
    if (failed) return element('li', {}, `${score.name}: ${plan.failure}.`);
    const n = plan.amount;
    const named = intervalName(plan.from, plan.to, n);
    const semitones = `${Math.abs(n)} semitone${Math.abs(n) === 1 ? '' : 's'}`;
    return element('li', {}, `${score.name}: ${plan.from} to ${plan.to}, ` +
                             `${n > 0 ? 'up' : 'down'} ${named ? `${named}, ${semitones}` : semitones}.`);
  }));
}

// Scores are drawn by Verovio in a worker, so that the page never freezes
// (on the page itself where no worker can start, as from a file): each page
// asked for is drawn once and kept.
const drawer = { worker: null, noWorker: false, inline: null, next: 0, waiting: new Map(),
                 kept: new Map() };
function loadScript(source) {
  return new Promise((loaded, failed) => {
    const script = element('script', { src: source });
    script.onload = loaded;
    script.onerror = failed;
    document.head.append(script);
  });
}
async function drawInline(request) {
  if (!drawer.inline) {
    drawer.inline = loadScript('dist/verovio-toolkit-wasm.js')
      .then(() => loadScript('draw.js')).then(() => makeDrawer());
  }
  return (await drawer.inline)(request);
}
// Starts the drawing worker, which loads Verovio once; where no worker can
// start, scores are drawn on the page.
function startDrawer() {
  if (drawer.worker || drawer.noWorker) return;
  try {
    drawer.worker = new Worker('draw_worker.js');
    drawer.worker.onmessage = ({ data }) => {
      drawer.waiting.get(data.id)(data);
      drawer.waiting.delete(data.id);
    };
    drawer.worker.onerror = () => {
      // No worker here: what waits is drawn on the page.
      drawer.worker = null;
      drawer.noWorker = true;
      for (const [, retry] of drawer.waiting) retry(null);
      drawer.waiting.clear();
    };
  } catch {
    drawer.noWorker = true;
  }
}
function drawing(key, name, bytes, page) {
  const keptKey = `${key}:${page}`;
  if (drawer.kept.has(keptKey)) return drawer.kept.get(keptKey);
  let drawn;
  startDrawer();
  const request = { key, name, bytes, page };
  if (drawer.worker) {
    const id = drawer.next++;
    drawn = new Promise((resolve) => drawer.waiting.set(id, resolve))
      .then((answer) => answer || drawInline(request));
    drawer.worker.postMessage({ id, ...request });
  } else {
    drawn = drawInline(request);
  }
  drawer.kept.set(keptKey, drawn);
  return drawn;
}

function element(tag, attributes = {}, text = '') {
  const node = document.createElement(tag);
  Object.assign(node, attributes);
  if (text) node.textContent = text;
  return node;
}

function showResult(result) {
  const box = element('article', { className: 'result' + (result.report.failure ? ' failed' : '') });
  box.append(element('h3', {}, result.input.name));
  if (result.passedOver) {
    box.append(element('p', {}, 'Passed over: it has none of the parts ticked.'));
  } else if (result.report.failure) {
    box.append(element('p', { className: 'failure' },
                       `This score cannot be transposed: ${result.report.failure}.`));
  } else if (!result.bytes) {
    box.append(element('p', {}, `${result.report.fit}.`));
  } else {
    if (result.report.fit) box.append(element('p', { className: 'fit' }, `Fitted: ${result.report.fit}.`));
    box.append(element('p', {}, `Transposed into ${result.outputName}` +
                                (result.report.change ? `: ${result.report.change}.` : '.')));
  }
  for (const outside of result.report.outside) {
    box.append(element('p', { className: 'warning' }, `Out of range: ${outside}.`));
  }
  for (const warning of result.report.warnings) {
    box.append(element('p', { className: 'warning' }, `Note: ${warning}.`));
  }
  if (result.bytes) {
    const link = element('a', { className: 'download', download: result.outputName,
      href: URL.createObjectURL(new Blob([result.bytes])) }, `Download ${result.outputName}`);
    box.append(link);
    // One pager turns both drawings.
    const drawings = element('div', { className: 'drawings' });
    const pager = element('div', { className: 'pager' });
    const previous = element('button', { type: 'button', className: 'small previous' }, '‹');
    const next = element('button', { type: 'button', className: 'small next' }, '›');
    previous.setAttribute('aria-label', `${result.input.name}: previous page`);
    next.setAttribute('aria-label', `${result.input.name}: next page`);
    const where = element('span', {}, 'Drawing…');
    where.setAttribute('aria-live', 'polite');
    // Zoom: the width of the page, or larger, to scroll.
    const zoom = element('select', { className: 'zoom' });
    zoom.setAttribute('aria-label', `${result.input.name}: zoom`);
    for (const [value, text] of [['100', 'fit to width'], ['150', '150 %'], ['200', '200 %'], ['300', '300 %']]) {
      zoom.append(element('option', { value }, text));
    }
    zoom.addEventListener('change', () => {
      for (const image of drawings.querySelectorAll('img')) image.style.width = `${zoom.value}%`;
    });
    pager.append(previous, where, next, zoom);
    const sides = [['Before', result.input.name, result.input.bytes],
                   ['After', result.outputName, result.bytes]].map(([label, name, bytes]) => {
      const view = element('div', { className: 'drawing' });
      const side = element('div');
      side.append(element('p', { className: 'side' }, label), view);
      drawings.append(side);
      return { key: `${state.run}:${state.results.length}:${label}`, label, name, bytes, view };
    });
    let page = 1;
    const show = async () => {
      const pageNow = page;
      previous.disabled = next.disabled = true;
      where.textContent = `Drawing page ${pageNow}…`;
      let pages = 0;
      for (const side of sides) {
        const drawn = await drawing(side.key, side.name, side.bytes, pageNow);
        if (pageNow !== page) return;
        if (drawn.error) {
          side.view.replaceChildren(element('p', { className: 'failure' },
                                            `This score cannot be drawn: ${drawn.error}.`));
          continue;
        }
        // As an image: decoded off the main thread, read out by its text.
        const image = element('img', { alt: `${side.label}: ${side.name}, page ${pageNow}` });
        image.style.width = `${zoom.value}%`;
        image.src = URL.createObjectURL(new Blob([drawn.svg], { type: 'image/svg+xml' }));
        image.onload = () => URL.revokeObjectURL(image.src);
        side.view.replaceChildren(image);
        pages = Math.max(pages, drawn.pages);
      }
      where.textContent = `Page ${pageNow} of ${pages}`;
      previous.disabled = pageNow <= 1;
      next.disabled = pageNow >= pages;
    };
    previous.addEventListener('click', () => { page -= 1; show(); });
    next.addEventListener('click', () => { page += 1; show(); });
    box.append(pager);
    show();
    box.append(drawings);
  }
  $('results').append(box);
}

async function transposeAll(event) {
  event.preventDefault();
  const problem = problemWith($('move').value, $('amount').value.trim());
  $('amount-problem').textContent = problem;
  if (problem) {
    $('amount').focus();
    return;
  }
  $('results').replaceChildren();
  state.results.length = 0;
  state.run += 1;
  $('status').textContent = 'Transposing…';
  await new Promise(requestAnimationFrame);
  const started = performance.now();
  const ticked = tickedParts();
  state.scores.forEach((score, index) => {
    const args = argumentsFor(index);
    // A score without any of the parts ticked is passed over.
    const result = ticked.length && !args.includes('-part')
      ? { input: score, status: 0, passedOver: true,
          report: { change: '', fit: '', outside: [], warnings: [], failure: '' } }
      : transpose(score, index, args);
    state.results.push(result);
    showResult(result);
  });
  (state.timings.runs = state.timings.runs || []).push(performance.now() - started);
  const failed = state.results.filter((r) => r.report.failure).length;
  const asTheyAre = state.results.filter((r) => !r.report.failure && !r.bytes && !r.passedOver).length;
  const passed = state.results.filter((r) => r.passedOver).length;
  $('status').textContent = `${state.results.length - failed - asTheyAre - passed} of ` +
                            `${state.results.length} transposed` +
                            `${asTheyAre ? `, ${asTheyAre} fit as they are` : ''}` +
                            `${passed ? `, ${passed} passed over` : ''}` +
                            `${failed ? `, ${failed} could not be` : ''}.`;
  $('download-all').hidden = state.results.length - failed < 2;
}

// The parts of every score, offered by name, with the scores each is in.
function offerParts() {
  const box = $('parts');
  box.replaceChildren();
  $('parts-box').hidden = true;
  state.parts = new Map();
  if (!state.scores.length || !state.notavo) return;
  const { FS } = state.notavo;
  state.scores.forEach((score, index) => {
    FS.writeFile('/work/parts', score.bytes);
    const failed = state.notavo.ccall('notavo_parts', 'number', ['string'], ['/work/parts']);
    FS.unlink('/work/parts');
    if (failed) return;
    for (const part of JSON.parse(decode(FS.readFile('/parts.json'), 'utf-8'))) {
      const name = part.name || part.id;
      if (!state.parts.has(name)) state.parts.set(name, []);
      state.parts.get(name).push({ score: index, id: part.id, abbreviation: part.abbreviation });
    }
  });
  // Worth a choice where some score has more than one part.
  const counts = state.scores.map((_, index) =>
    [...state.parts.values()].filter((found) => found.some((p) => p.score === index)).length);
  if (!counts.some((n) => n > 1)) return;
  for (const [name, found] of state.parts) {
    const label = element('label');
    const abbreviation = found[0].abbreviation ? ` (${found[0].abbreviation})` : '';
    const scores = state.scores.length > 1
      ? ` — in ${found.map((p) => state.scores[p.score].name).join(', ')}` : '';
    label.append(element('input', { type: 'checkbox', value: name }), ` ${name}${abbreviation}${scores}`);
    box.append(label);
  }
  $('parts-box').hidden = false;
}

async function choose(files) {
  state.scores = [];
  const refused = [];
  for (const file of files) {
    if (!/\.(musicxml|xml|mxl)$/i.test(file.name)) {
      refused.push(element('li', {}, `${file.name}: ${notAScore(file.name)}.`));
      continue;
    }
    state.scores.push({ name: file.name, bytes: new Uint8Array(await file.arrayBuffer()) });
  }
  $('chosen').replaceChildren(...state.scores.map((s) => element('li', {}, s.name)));
  $('refused').replaceChildren(...refused);
  $('transpose').disabled = !state.scores.length || !state.notavo;
  offerParts();
  showPlan();
}

$('scores').addEventListener('change', (e) => choose(e.target.files));
const drop = $('drop');
drop.addEventListener('dragover', (e) => { e.preventDefault(); drop.classList.add('over'); });
drop.addEventListener('dragleave', () => drop.classList.remove('over'));
drop.addEventListener('drop', (e) => { e.preventDefault(); drop.classList.remove('over'); choose(e.dataTransfer.files); });
drop.addEventListener('keydown', (e) => { if (e.key === 'Enter' || e.key === ' ') { e.preventDefault(); $('scores').click(); } });
$('move').addEventListener('change', () => {
  const [label, value, hint] = hints[$('move').value];
  $('amount-label').firstChild.textContent = label + ' ';
  $('amount-label').hidden = !label;
  $('amount').value = value;
  $('amount-hint').textContent = hint;
  $('amount-problem').textContent = '';
  $('way-label').hidden = $('move').value !== 'to';
  showPlan();
});
$('amount').addEventListener('input', showPlan);
$('way').addEventListener('change', showPlan);
$('choices').addEventListener('submit', transposeAll);
$('download-all').addEventListener('click', () => {
  for (const link of document.querySelectorAll('a.download')) link.click();
});

(async () => {
  state.notavo = await createNotavo();
  state.notavo.FS.mkdir('/work');
  if (state.notavo.ccall('notavo_instruments', 'number', [], []) === 0) {
    const instruments = JSON.parse(decode(state.notavo.FS.readFile('/instruments.json'), 'utf-8'));
    state.instruments = instruments;
    for (const instrument of instruments.filter((i) => !i.voice)) {
      $('instrument').append(element('option', { value: instrument.id }, instrument.name));
    }
  }
  // Warmed once on a small score, so that the first transposition runs
  // code the engine has already compiled.
  state.notavo.FS.writeFile('/work/warm.musicxml', '<?xml version="1.0" encoding="UTF-8"?>\n' +
    '<score-partwise version="4.0"><part-list><score-part id="P1"><part-name>W</part-name>' +
    '</score-part></part-list><part id="P1"><measure number="1"><attributes><key><fifths>0</fifths>' +
    '</key></attributes><note><pitch><step>C</step><octave>4</octave></pitch><duration>1</duration>' +
    '</note></measure></part></score-partwise>\n');
  for (const args of [['-q', '-full', '-key', '1'], ['-q', '-key', '1'], ['-range', '-json']]) {
    state.notavo.ccall('notavo_run', 'number', ['string'], [[...args, '/work/warm.musicxml'].join('\n')]);
  }
  for (const name of state.notavo.FS.readdir('/work')) {
    if (name.startsWith('warm')) state.notavo.FS.unlink(`/work/${name}`);
  }
  $('status').textContent = 'Ready: choose scores.';
  state.timings.ready = performance.now();
  $('transpose').disabled = !state.scores.length;
  offerParts();
  window.notavoReady = true;
  // The drawing library loads once the page is usable, not when the first
  // score is drawn.
  startDrawer();
})();
