// The arithmetic of a musician's transposition: spelled pitches (a letter
// position and a decimal alter) moved by a spelled interval (letter steps and
// semitones), keys on the line of fifths, and the names of the signs.
#ifndef NOTAVO_MUSIC_SPELLED_INTERVAL_H_
#define NOTAVO_MUSIC_SPELLED_INTERVAL_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace notavo {

// Letters count from C: C 0, D 1 … B 6.
inline constexpr int kLettersPerOctave = 7;

// An alter as a decimal number: `scaled` / 10^`digits`. Whole numbers have no
// digits; a microtone keeps the fraction it was written with.
struct DecimalAlter {
  std::int64_t scaled = 0;
  int digits = 0;

  // The whole semitones, toward zero: the sharps (or, negative, the flats).
  std::int64_t whole() const;
  // True when the value is exactly `semitones` and `tenths` / 10.
  bool is(std::int64_t semitones, int tenths = 0) const;
  // The value with `semitones` added.
  DecimalAlter plus(std::int64_t semitones) const;
  // The value with `other` added, in the finer of the two scales.
  DecimalAlter plus(const DecimalAlter& other) const;
  bool operator==(const DecimalAlter&) const = default;
  // As an alter element writes it ("-1", "0.5"); empty for 0.
  std::string text() const;
};

// A decimal number of semitones ("-1", "+1", "0.5", "-1.50"); nothing for
// anything else, or beyond a thousand semitones or fifteen fraction digits.
std::optional<DecimalAlter> parseDecimalAlter(std::string_view text);

// A pitch as a musician spells it: its letter position (7 × octave + letter)
// and its alter.
struct SpelledPitch {
  std::int64_t position = 0;
  DecimalAlter alter;

  std::int64_t octave() const;
  int letter() const;  // 0 … 6
  char letterName() const;
};

// The semitone of a letter position without alter, from C in octave 0.
inline std::int64_t naturalSemitone(std::int64_t position) {
  constexpr int kNaturals[kLettersPerOctave] = {0, 2, 4, 5, 7, 9, 11};
  // Positions below octave 0 round down too.
  const std::int64_t octave =
      position >= 0 ? position / kLettersPerOctave : -((-position + 6) / kLettersPerOctave);
  return 12 * octave + kNaturals[position - octave * kLettersPerOctave];
}
// The letter of 'A' … 'G' as a position in octave 0; nothing for another byte.
std::optional<int> letterOf(char name);

// An interval: letter steps and semitones, both signed.
struct SpelledInterval {
  std::int64_t steps = 0;
  std::int64_t semitones = 0;
  // A fraction of a semitone more, within a key of microtones (-diatonic
  // where the key has a half flat): kept apart so that whole moves stay whole.
  DecimalAlter fraction = {};

  // How far it moves a spelling on the line of fifths.
  std::int64_t fifths() const { return 7 * semitones - 12 * steps; }
  bool operator==(const SpelledInterval&) const = default;
};

// The interval each letter moves by, C first: the same for every letter in
// a transposition by an interval, by the key in a move within the key (where
// key signatures stay as they are).
struct LetterIntervals {
  std::array<SpelledInterval, kLettersPerOctave> byLetter;
  bool keysStay = false;
  // Within a minor key, the sixth and seventh degrees in their raised form
  // (alter raisedAlter) move by raisedBy: both forms belong to the key.
  std::array<bool, kLettersPerOctave> raised{};
  std::array<std::int64_t, kLettersPerOctave> raisedAlter{};
  std::array<SpelledInterval, kLettersPerOctave> raisedBy{};

  // Every letter by `interval`.
  static LetterIntervals all(const SpelledInterval& interval) {
    LetterIntervals every;
    every.byLetter.fill(interval);
    return every;
  }
  const SpelledInterval& of(int letter) const { return byLetter[static_cast<std::size_t>(letter)]; }
  // The interval of a note of `letter` with `alter`.
  const SpelledInterval& of(int letter, const DecimalAlter& alter) const {
    const auto at = static_cast<std::size_t>(letter);
    if (raised[at] && alter.is(raisedAlter[at])) return raisedBy[at];
    return byLetter[at];
  }
  bool operator==(const LetterIntervals&) const = default;
};

// `pitch` moved by `interval`; a spelling beyond two sharps or flats goes on
// to the neighbouring letter, the same pitch.
SpelledPitch movePitch(const SpelledPitch& pitch, const SpelledInterval& interval);

// Which keys of seven sharps or flats stay as they land; the others, like
// every key past seven, become their enharmonic twins.
enum class Sevens {
  kTwin,        // none: a transposing instrument's part, or a concert key of none
  kSharpsStay,  // seven sharps, beside a concert key of sharps
  kFlatsStay,   // seven flats, beside a concert key of flats
  kBothStay,    // both: an interval the user named
};

// A key of `fifths` moved by `interval`: its new fifths, and the interval its
// notes move by, one letter more or less where the key would land on seven
// sharps or flats that `sevens` does not keep, or more, and becomes its
// enharmonic twin; a key that lands on `kept` stays as it lands.
struct MovedKey {
  std::int64_t fifths;
  SpelledInterval interval;
};
MovedKey moveKey(std::int64_t fifths, const SpelledInterval& interval,
                 std::optional<std::int64_t> kept = std::nullopt, Sevens sevens = Sevens::kTwin);

// The tonic of a key on the line of fifths (C 0, G 1, F −1), by its mode;
// major for a mode it does not know. The mode is named in any case.
std::int64_t tonicOfKey(std::int64_t fifths, std::string_view mode);

// A tonic as typed: a letter (either case), then '#', 'b', '♯' or '♭' at most
// twice; its place on the line of fifths and its letter.
struct Tonic {
  std::int64_t fifths;
  int letter;
  int direction = 0;  // the way to it: 1 up, -1 down, 0 the nearer (a tritone up)
};
std::optional<Tonic> parseTonic(std::string_view text);

// An interval by its name: an optional sign (up without one), a quality (P,
// M, m, A, d, AA, dd…) and a number from 1 ("M3", "-P5", "d4", "m10");
// nothing for a name that does not exist ("P3", "M5", "d1").
std::optional<SpelledInterval> parseIntervalName(std::string_view text);

// The interval from the tonic `fromFifths` to `to`: semitones in −5 … 6 (in
// 1 … 12 where `to` goes up, −12 … −1 where it goes down), the letter steps
// from one letter to the other.
SpelledInterval intervalBetweenTonics(std::int64_t fromFifths, const Tonic& to);

// The accidental text of an alter (flat-flat … double-sharp and the quarter
// tones); nothing for another value.
std::optional<std::string_view> accidentalTextOf(const DecimalAlter& alter);
// True for the accidental texts that stand for a plain alter and follow it.
bool followsAlter(std::string_view accidentalText);

// The alter an accidental text stands for, for the texts followsAlter takes.
std::optional<DecimalAlter> alterOfAccidentalText(std::string_view accidentalText);

}  // namespace notavo

#endif  // NOTAVO_MUSIC_SPELLED_INTERVAL_H_
