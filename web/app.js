// The page: scores chosen or dropped, the choices turned into notavo's own
// arguments, each score run through notavo itself (dist/notavo.js, the tool
// compiled to WebAssembly) and drawn before and after by Verovio.
'use strict';

const state = { scores: [], results: [], notavo: null, toolkit: null };
window.notavoResults = state.results;  // read by the page's test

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

// The arguments notavo is given for the choices made.
function argumentsFor() {
  const move = $('move').value;
  const value = $('amount').value.trim();
  const args = ['-q'];
  const parts = [...document.querySelectorAll('#parts input:checked')].flatMap((box) => ['-part', box.value]);
  if (move === 'fit') args.push('-fit', value);
  if ($('instrument').value) {
    // The part keeps its sound: only a fit moves the score first.
    return [...args, '-for', $('instrument').value, ...parts];
  }
  if (move === 'full') args.push('-full', '-key', value);
  if (move === 'plain') args.push('-key', value);
  if (move === 'to') args.push('-to', value);
  if (move === 'by') args.push('-by', value);
  if (move === 'diatonic') args.push('-diatonic', value);
  if ($('pitch').value) args.push('-' + $('pitch').value);
  return [...args, ...parts];
}

function decode(bytes, encoding) { return new TextDecoder(encoding).decode(bytes); }

// A note as the trace writes it ("4 F+") in a musician's words ("F♯4").
function noteName(trace) {
  const [octave, name] = trace.trim().split(/\s+/);
  return name.replace(/\+/g, '♯').replace(/-/g, '♭') + octave;
}

// What notavo said of a score, in words: its range, the amount a fit chose,
// the notes outside an instrument's range, warnings and failure.
function reportOf(consoleText, errorsText, folder) {
  const report = { range: '', fit: '', outside: [], warnings: [], failure: '' };
  const lines = consoleText.replace(/\uff5e|\u301c/g, '–').split('\n');
  report.fit = lines.find((line) => / (into|fits) .*, (now|in) /.test(line)) || '';
  report.outside = lines.filter((line) => /: \d+ notes? (below|above) its range/.test(line));
  const range = consoleText.split('--- RANGE ---\n')[1];
  if (range) {
    const match = range.match(/^(-?\d+ \S+)\s*-?\d+ - (-?\d+ \S+)/);
    if (match) report.range = `from ${noteName(match[1])} to ${noteName(match[2])}`;
  }
  for (let line of errorsText.split('\n').filter(Boolean)) {
    line = line.replace(/^notavo: /, '').split(folder + '/').join('');
    const lineNumber = line.match(/^[^:]+:(\d+): /);
    const reason = line.replace(/^[^:]+(:\d+)?: /, '');
    const where = lineNumber ? ` (line ${lineNumber[1]})` : '';
    if (reason.startsWith('warning: ')) report.warnings.push(reason.slice(9) + where);
    else report.failure = reason + where;
  }
  return report;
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
    FS.unlink(`${folder}/${name}`);
  }
  FS.rmdir(folder);
  return result;
}

// The first page (or page `page`) of a score drawn by Verovio.
function drawing(name, bytes, page) {
  const toolkit = state.toolkit;
  toolkit.setOptions({ pageWidth: 2100, pageHeight: 2970, scale: 30, adjustPageHeight: true });
  const loaded = /\.mxl$/i.test(name) ? toolkit.loadZipDataBuffer(bytes.slice().buffer)
                                      : toolkit.loadData(decode(bytes, 'utf-8'));
  if (!loaded) return { svg: '<p>This score cannot be drawn.</p>', pages: 0 };
  const pages = toolkit.getPageCount();
  return { svg: toolkit.renderToSVG(Math.min(page, pages)), pages };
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
  if (result.report.failure) {
    box.append(element('p', { className: 'failure' },
                       `This score cannot be transposed: ${result.report.failure}.`));
  } else if (!result.bytes) {
    box.append(element('p', {}, `${result.report.fit}.`));
  } else {
    if (result.report.fit) box.append(element('p', { className: 'fit' }, `Fitted: ${result.report.fit}.`));
    box.append(element('p', {}, `Transposed into ${result.outputName}` +
                                (result.report.range ? `; the score ranges ${result.report.range}.` : '.')));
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
    const drawings = element('div', { className: 'drawings' });
    for (const [label, name, bytes] of [['Before', result.input.name, result.input.bytes],
                                         ['After', result.outputName, result.bytes]]) {
      const side = element('div');
      const view = element('div', { className: 'drawing', tabIndex: 0 });
      view.setAttribute('aria-label', `${label}: ${name}`);
      const pager = element('div', { className: 'pager' });
      let page = 1;
      const show = () => {
        const drawn = drawing(name, bytes, page);
        view.innerHTML = drawn.svg;
        pager.querySelector('span').textContent = `${label}, page ${page} of ${drawn.pages}`;
        pager.querySelector('.previous').disabled = page <= 1;
        pager.querySelector('.next').disabled = page >= drawn.pages;
      };
      pager.append(element('button', { type: 'button', className: 'small previous' }, '‹'),
                   element('span'), element('button', { type: 'button', className: 'small next' }, '›'));
      pager.querySelector('.previous').addEventListener('click', () => { page -= 1; show(); });
      pager.querySelector('.next').addEventListener('click', () => { page += 1; show(); });
      side.append(pager, view);
      drawings.append(side);
      requestAnimationFrame(show);
    }
    box.append(drawings);
  }
  $('results').append(box);
}

async function transposeAll(event) {
  event.preventDefault();
  const args = argumentsFor();
  $('results').replaceChildren();
  state.results.length = 0;
  $('status').textContent = 'Transposing…';
  await new Promise(requestAnimationFrame);
  state.scores.forEach((score, index) => {
    const result = transpose(score, index, args);
    state.results.push(result);
    showResult(result);
  });
  const failed = state.results.filter((r) => r.report.failure).length;
  const asTheyAre = state.results.filter((r) => !r.report.failure && !r.bytes).length;
  $('status').textContent = `${state.results.length - failed - asTheyAre} of ${state.results.length} ` +
                            `transposed${asTheyAre ? `, ${asTheyAre} fit as they are` : ''}` +
                            `${failed ? `, ${failed} could not be` : ''}.`;
  $('download-all').hidden = state.results.length - failed < 2;
}

// The parts of the first score, offered by name.
function offerParts() {
  const box = $('parts');
  box.replaceChildren();
  $('parts-box').hidden = true;
  if (!state.scores.length || !state.notavo) return;
  const { FS } = state.notavo;
  FS.writeFile('/work/parts', state.scores[0].bytes);
  const failed = state.notavo.ccall('notavo_parts', 'number', ['string'], ['/work/parts']);
  FS.unlink('/work/parts');
  if (failed) return;
  const parts = JSON.parse(decode(FS.readFile('/parts.json'), 'utf-8'));
  if (parts.length < 2) return;
  for (const part of parts) {
    const label = element('label');
    label.append(element('input', { type: 'checkbox', value: part.id }),
                 ` ${part.name || part.id}${part.abbreviation ? ` (${part.abbreviation})` : ''}`);
    box.append(label);
  }
  $('parts-box').hidden = false;
}

async function choose(files) {
  state.scores = [];
  for (const file of files) {
    if (!/\.(musicxml|xml|mxl)$/i.test(file.name)) continue;
    state.scores.push({ name: file.name, bytes: new Uint8Array(await file.arrayBuffer()) });
  }
  $('chosen').replaceChildren(...state.scores.map((s) => element('li', {}, s.name)));
  $('transpose').disabled = !state.scores.length || !state.notavo;
  offerParts();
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
});
$('choices').addEventListener('submit', transposeAll);
$('download-all').addEventListener('click', () => {
  for (const link of document.querySelectorAll('a.download')) link.click();
});

(async () => {
  state.notavo = await createNotavo();
  state.notavo.FS.mkdir('/work');
  // Verovio's module starts on its own: its toolkit is made once it has.
  state.toolkit = await new Promise((ready) => {
    const attempt = () => {
      try {
        ready(new verovio.toolkit());
      } catch {
        setTimeout(attempt, 50);
      }
    };
    attempt();
  });
  if (state.notavo.ccall('notavo_instruments', 'number', [], []) === 0) {
    const instruments = JSON.parse(decode(state.notavo.FS.readFile('/instruments.json'), 'utf-8'));
    for (const instrument of instruments.filter((i) => !i.voice)) {
      $('instrument').append(element('option', { value: instrument.id }, instrument.name));
    }
  }
  $('status').textContent = 'Ready: choose scores.';
  $('transpose').disabled = !state.scores.length;
  offerParts();
  window.notavoReady = true;
})();
