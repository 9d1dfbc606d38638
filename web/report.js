// What the page says, in a musician's words: what is wrong with a value
// typed, why a file is left out, what notavo said of a score and what
// became of it (its interval, keys and notes, before and after).
'use strict';

// What is wrong with the value typed for the move chosen, in the field's
// own words; empty when nothing is.
function problemWith(move, value) {
  // A part written for an instrument keeps its sound: only a fit moves it.
  if ($('instrument').value && move !== 'fit') return '';
  if (move === 'full' || move === 'plain') {
    const n = Number(value);
    return /^[+-]?\d+$/.test(value) && n !== 0 && n >= -12 && n <= 12 ? ''
      : 'The semitones must be a whole number from -12 to 12, not 0.';
  }
  if (move === 'to') {
    return /^[A-Ga-g](#|b|♯|♭){0,2}$/.test(value) ? ''
      : 'The new key is its tonic: a letter from A to G, then # or b (Eb, F#, C).';
  }
  if (move === 'by') {
    return /^[+-]?(P|M|m|A|d|AA|dd)[1-9]\d?$/.test(value) ? ''
      : 'An interval is a quality and a number, - for down: M3, -P5, d4, m10.';
  }
  if (move === 'diatonic') {
    const n = Number(value);
    return /^[+-]?\d+$/.test(value) && n !== 0 && Math.abs(n) <= 700 ? ''
      : 'The steps must be a whole number other than 0: 2 is a third up in the key.';
  }
  if (move === 'fit') {
    const range = /^[A-Ga-g](#|b|♯|♭){0,2}\d[-–][A-Ga-g](#|b|♯|♭){0,2}\d$/.test(value);
    const known = state.instruments.some((i) => i.id === value.toLowerCase());
    return range || known ? ''
      : 'A range is two notes with octaves, the lower first (A3-E5), or a voice or instrument (alto, tenor, clarinet).';
  }
  return '';
}

// What notavo said of a score, in words: its range, the amount a fit chose,
// the notes outside an instrument's range, warnings and failure.
function reportOf(consoleText, errorsText, folder) {
  const report = { change: '', fit: '', outside: [], warnings: [], failure: '' };
  const lines = consoleText.replace(/\uff5e|\u301c/g, '–').split('\n');
  report.fit = lines.find((line) => / (into|fits) .*, (now|in) /.test(line)) || '';
  report.outside = lines.filter((line) => /: \d+ notes? (below|above) its range/.test(line));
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

// A note's height in semitones from its name ("Bb3"), and the name as a
// musician writes it ("B♭3").
function heightOf(name) {
  const letter = { C: 0, D: 2, E: 4, F: 5, G: 7, A: 9, B: 11 }[name[0]];
  const signs = name.slice(1, -1);
  return 12 * Number(name.slice(-1)) + letter + [...signs].reduce((n, c) => n + (c === '#' ? 1 : -1), 0);
}
const musicians = (name) => name.replace(/#/g, '♯').replace(/(?<=^[A-G]♭*)b/g, '♭');

// The lowest and highest written note of a score's parts, and its first key.
function summaryOf(parts) {
  let low = null, high = null, key = '', notes = 0;
  for (const part of parts || []) {
    notes += part.notes;
    if (!key && part.key) key = part.key.replace(/b(?= )/, '♭').replace(/#(?= )/, '♯');
    if (!part.written) continue;
    if (!low || heightOf(part.written[0]) < heightOf(low)) low = part.written[0];
    if (!high || heightOf(part.written[1]) > heightOf(high)) high = part.written[1];
  }
  return { low, high, key, notes };
}

// The interval from the key `from` to the key `to` ("F major", "B♭ major"),
// `semitones` up or down, by name: "a perfect fourth"; empty where the
// letters do not tell (the key stayed, as in plain mode).
function intervalName(from, to, semitones) {
  const letter = (key) => 'CDEFGAB'.indexOf(key[0]);
  if (!from || !to || from === to || semitones === 0) return '';
  let steps = letter(to) - letter(from);
  if (semitones > 0 && steps < 0) steps += 7;
  if (semitones < 0 && steps > 0) steps -= 7;
  const size = Math.abs(semitones), number = Math.abs(steps);
  const natural = [0, 2, 4, 5, 7, 9, 11][number % 7] + 12 * Math.floor(number / 7);
  const perfect = [0, 3, 4].includes(number % 7);
  const quality = perfect
    ? { '-1': 'diminished', 0: 'perfect', 1: 'augmented' }[size - natural]
    : { '-2': 'diminished', '-1': 'minor', 0: 'major', 1: 'augmented' }[size - natural];
  const names = ['unison', 'second', 'third', 'fourth', 'fifth', 'sixth', 'seventh', 'octave',
                 'ninth', 'tenth', 'eleventh', 'twelfth', 'thirteenth'];
  if (!quality || !names[number]) return '';
  return `${/^[aeiou]/.test(quality) ? 'an' : 'a'} ${quality} ${names[number]}`;
}

// What became of a score, in a musician's words: "up a perfect fourth, 5
// semitones, F major to B♭ major; the notes B♭1–D6, now E♭2–G6".
function changeOf(outputName, before, after) {
  const words = [];
  const amount = (outputName.match(/\((-?\d+)[,)]/) || [])[1];
  if (amount) {
    const n = Number(amount);
    const named = intervalName(before.key, after.key, n);
    const semitones = `${Math.abs(n)} semitone${Math.abs(n) === 1 ? '' : 's'}`;
    words.push(`${n > 0 ? 'up' : 'down'} ${named ? `${named}, ${semitones}` : semitones}`);
  }
  if (before.key && after.key) words.push(`${before.key} to ${after.key}`);
  let text = words.join(', ');
  if (before.low && after.low) {
    text += `${text ? '; ' : ''}the notes ${musicians(before.low)}–${musicians(before.high)}, ` +
            `now ${musicians(after.low)}–${musicians(after.high)}`;
  }
  return text;
}

// Why a file the page cannot take is left out, by its extension.
function notAScore(name) {
  const kinds = [
    [/\.midi?$/i, 'a MIDI file'], [/\.pdf$/i, 'a PDF'], [/\.mscz|\.mscx$/i, 'a MuseScore file'],
    [/\.sib$/i, 'a Sibelius file'], [/\.(mus|musx)$/i, 'a Finale file'],
    [/\.(png|jpe?g|gif)$/i, 'a picture'], [/\.(mp3|wav|ogg|flac)$/i, 'a recording'],
  ];
  const kind = (kinds.find(([pattern]) => pattern.test(name)) || [null, 'not a MusicXML score'])[1];
  return `${kind}: notavo reads MusicXML (.musicxml, .xml, .mxl); a notation program exports it`;
}

