/*
 * Finds instruments by loosely typed names and turns their written ranges into sounding ones. All
 * the data sits in one constant table, whose rows are handed out by span or by pointer and never
 * copied, so both stay valid while the program runs. A lookup brings the typed name and the names
 * of each row it visits to one common form and compares those as plain text. Ranges are kept as
 * text in the rows and parsed when asked for; the sounding range is the written one moved by the
 * row's transposition.
 */
#include "music/instruments.h"

#include <string>

namespace notavo {

namespace {

// Written ranges are the practical ranges of the orchestration references
// (Adler, The Study of Orchestration); sounding ranges follow from them and
// the transposition. Voices are written where they sound, but the tenor,
// written an octave above.
// clang-format off
constexpr Instrument kInstruments[] = {
    {"soprano", "Soprano", "S.", "soprano voice", 0, 0, 0, "C4-A5", 53, true},
    {"mezzo-soprano", "Mezzo-soprano", "Mz.", "mezzo|mezzo soprano voice", 0, 0, 0, "A3-F5", 53, true},
    {"alto", "Alto", "A.", "alto voice|contralto", 0, 0, 0, "F3-D5", 53, true},
    {"tenor", "Tenor", "T.", "tenor voice", 0, 0, -1, "C4-A5", 53, true},
    {"baritone", "Baritone", "Bar.", "baritone voice", 0, 0, 0, "A2-F4", 53, true},
    {"bass", "Bass", "B.", "bass voice", 0, 0, 0, "F2-D4", 53, true},
    {"piccolo", "Piccolo", "Picc.", "", 0, 0, 1, "D4-C7", 73},
    {"flute", "Flute", "Fl.", "", 0, 0, 0, "C4-C7", 74},
    {"alto-flute", "Alto Flute in G", "A. Fl.", "alto flute", -3, -5, 0, "C4-C7", 74},
    {"oboe", "Oboe", "Ob.", "", 0, 0, 0, "Bb3-A6", 69},
    {"english-horn", "English Horn in F", "E. H.", "english horn|cor anglais", -4, -7, 0, "B3-G6", 70},
    {"clarinet", "Clarinet in B\u266D", "Cl.", "clarinet in bb|bb clarinet|b clarinet", -1, -2, 0, "E3-C7", 72},
    {"clarinet-a", "Clarinet in A", "Cl.", "clarinet in a|a clarinet", -2, -3, 0, "E3-C7", 72},
    {"clarinet-eb", "Clarinet in E\u266D", "E\u266D Cl.", "clarinet in eb|eb clarinet", 2, 3, 0, "E3-G6", 72},
    {"bass-clarinet", "Bass Clarinet in B\u266D", "B. Cl.", "bass clarinet|bass clarinet in bb", -1, -2, -1, "E3-G6", 72},
    {"bassoon", "Bassoon", "Bsn.", "", 0, 0, 0, "Bb1-E5", 71},
    {"contrabassoon", "Contrabassoon", "Cbsn.", "double bassoon", 0, 0, -1, "Bb1-F4", 71},
    {"soprano-sax", "Soprano Saxophone in B\u266D", "S. Sax.", "soprano saxophone|soprano sax", -1, -2, 0, "Bb3-F6", 65},
    {"alto-sax", "Alto Saxophone in E\u266D", "A. Sax.", "alto saxophone|alto sax", -5, -9, 0, "Bb3-F6", 66},
    {"tenor-sax", "Tenor Saxophone in B\u266D", "T. Sax.", "tenor saxophone|tenor sax", -1, -2, -1, "Bb3-F6", 67},
    {"baritone-sax", "Baritone Saxophone in E\u266D", "Bar. Sax.", "baritone saxophone|baritone sax|bari sax", -5, -9, -1, "Bb3-F6", 68},
    {"horn", "Horn in F", "Hn.", "horn in f|french horn|f horn", -4, -7, 0, "F#2-C6", 61},
    {"trumpet", "Trumpet in B\u266D", "Tpt.", "trumpet in bb|bb trumpet", -1, -2, 0, "F#3-D6", 57},
    {"trumpet-c", "Trumpet in C", "Tpt.", "trumpet in c|c trumpet", 0, 0, 0, "F#3-D6", 57},
    {"trumpet-d", "Trumpet in D", "Tpt.", "trumpet in d|d trumpet", 1, 2, 0, "F#3-D6", 57},
    {"trumpet-eb", "Trumpet in E\u266D", "Tpt.", "trumpet in eb|eb trumpet", 2, 3, 0, "F#3-D6", 57},
    {"cornet", "Cornet in B\u266D", "Cnt.", "cornet in bb|bb cornet", -1, -2, 0, "F#3-D6", 57},
    {"flugelhorn", "Flugelhorn in B\u266D", "Flghn.", "flugelhorn in bb|fluegelhorn", -1, -2, 0, "F#3-C6", 57},
    {"trombone", "Trombone", "Tbn.", "tenor trombone", 0, 0, 0, "E2-D5", 58},
    {"bass-trombone", "Bass Trombone", "B. Tbn.", "", 0, 0, 0, "Bb1-Bb4", 58},
    {"euphonium", "Euphonium", "Euph.", "baritone horn", 0, 0, 0, "Bb1-Bb4", 59},
    {"euphonium-treble", "Euphonium in B\u266D", "Euph.", "euphonium in bb|treble clef euphonium", -1, -2, -1, "C3-C6", 59},
    {"tuba", "Tuba", "Tba.", "", 0, 0, 0, "D1-F4", 59},
    {"violin", "Violin", "Vln.", "", 0, 0, 0, "G3-C7", 41},
    {"viola", "Viola", "Vla.", "", 0, 0, 0, "C3-E6", 42},
    {"cello", "Violoncello", "Vc.", "violoncello", 0, 0, 0, "C2-A5", 43},
    {"double-bass", "Contrabass", "Cb.", "contrabass|string bass|bass viol", 0, 0, -1, "E2-G5", 44},
    {"guitar", "Guitar", "Gtr.", "classical guitar|acoustic guitar", 0, 0, -1, "E3-B5", 25},
    {"bass-guitar", "Bass Guitar", "B. Gtr.", "electric bass|bass guitar", 0, 0, -1, "E2-G4", 34},
    {"mandolin", "Mandolin", "Mand.", "", 0, 0, 0, "G3-A6", 26},
    {"piano", "Piano", "Pno.", "pianoforte", 0, 0, 0, "A0-C8", 1},
    {"harp", "Harp", "Hp.", "", 0, 0, 0, "C1-G7", 47},
    {"glockenspiel", "Glockenspiel", "Glk.", "orchestra bells|bells", 0, 0, 2, "G3-C6", 10},
    {"xylophone", "Xylophone", "Xyl.", "", 0, 0, 1, "F3-C7", 14},
    {"vibraphone", "Vibraphone", "Vib.", "vibes", 0, 0, 0, "F3-F6", 12},
    {"marimba", "Marimba", "Mrb.", "", 0, 0, 0, "C2-C7", 13},
};
// clang-format on

// A name as compared: lower case, blanks, '-' and '_' as one space, "♭" and
// "flat" as 'b', "♯" and "sharp" as '#'.
std::string comparable(std::string_view name) {
  std::string out;
  for (std::size_t i = 0; i < name.size();) {
    const std::string_view rest = name.substr(i);
    // The sign takes three bytes in UTF-8, hence the step of three below. It has to be caught
    // before the single-byte path, which would copy its bytes through as they stand.
    if (rest.starts_with("\u266D")) {
      out += 'b';
      i += 3;
      continue;
    }
    if (rest.starts_with("\u266F")) {
      out += '#';
      i += 3;
      continue;
    }
    char c = rest[0];
    ++i;
    // Only ASCII letters are lowered, whatever the locale; the bytes of other UTF-8 characters
    // pass through unchanged.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c == '-' || c == '_' || c == ' ' || c == '\t') {
      // A run of separators leaves one space and leading ones leave none: " Alto--Sax" becomes
      // "alto sax".
      if (!out.empty() && out.back() != ' ') out += ' ';
      continue;
    }
    out += c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  // This has to follow the pass above, which has already made "B-Flat" into "b flat". Each word is
  // matched together with the space before it, so the sign ends up against its letter: "clarinet
  // in b flat" becomes "clarinet in bb", just as "Clarinet in B♭" does.
  for (const auto& [word, sign] :
       {std::pair<std::string_view, std::string_view>{" flat", "b"}, {" sharp", "#"}}) {
    // The search starts over after each replacement, and it ends because each one shortens the
    // text.
    for (std::size_t at; (at = out.find(word)) != std::string::npos;)
      out.replace(at, word.size(), sign);
  }
  return out;
}

}  // namespace

PitchRange Instrument::writtenRange() const {
  // Every row's range is a well-formed one (the table's test reads them all).
  return parsePitchRange(written).value_or(PitchRange{});
}

PitchRange Instrument::soundingRange() const {
  const PitchRange range = writtenRange();
  // Both ends move by letter steps and semitones together, which settles the spelling as well as
  // the pitch: the alto saxophone's Bb3-F6 goes down 5 letters and 9 semitones to Db3-Ab5, not to
  // a range from C#3. For the tenor saxophone the octave is folded in first, so -1 and -2 become
  // -8 and -14.
  return PitchRange{movePitch(range.lowest, toSounding()), movePitch(range.highest, toSounding())};
}

std::span<const Instrument> instruments() { return kInstruments; }

// The first matching row in table order wins, so a new row needs an id and names that no earlier
// row answers to. The result points into the table and is not the caller's to free.
const Instrument* instrumentNamed(std::string_view name) {
  const std::string wanted = comparable(name);
  // A name of blanks and dashes alone also comes down to an empty text and ends here.
  if (wanted.empty()) return nullptr;
  for (const Instrument& instrument : kInstruments) {
    if (comparable(instrument.id) == wanted || comparable(instrument.name) == wanted) {
      return &instrument;
    }
    std::string_view others = instrument.otherNames;
    while (!others.empty()) {
      const std::size_t bar = others.find('|');
      if (comparable(others.substr(0, bar)) == wanted) return &instrument;
      // Behind the last name there is no bar: the substr above has then taken all that was left,
      // and the empty view ends the loop.
      others = bar == std::string_view::npos ? std::string_view() : others.substr(bar + 1);
    }
  }
  return nullptr;
}

}  // namespace notavo
