/*
 * Does the exact arithmetic of spelled music: alters as scaled integers, pitches as a letter
 * position with an alter, keys as places on the line of fifths. Text is parsed into these values,
 * movePitch and moveKey shift them by an interval, and text() and accidentalTextOf turn alters
 * back into words. An interval carries letter steps and semitones separately, which is what keeps
 * a spelling apart from its sound. Moving a key may change the interval's steps, so notes that are
 * to agree with the new key must be moved by the interval moveKey returns, not by the one passed
 * in.
 */
#include "music/spelled_interval.h"

#include <algorithm>
#include <array>

#include "music/note_table.h"
#include "music/numbers.h"

namespace notavo {

namespace {

constexpr std::string_view kLetterNames = "CDEFGAB";
constexpr std::int64_t kLargestAlter = 1000;
// With a whole part of 1000, fifteen digits scale to about 10^18, which a 64-bit integer still
// holds.
constexpr int kMostFractionDigits = 15;

std::int64_t powerOfTen(int digits) {
  std::int64_t power = 1;
  for (int i = 0; i < digits; ++i) power *= 10;
  return power;
}

// The accidental texts that follow their note's alter, with the alter each
// stands for in tenths of a semitone.
struct SignName {
  std::string_view text;
  int tenths;
};
constexpr std::array<SignName, 12> kSignNames = {{
    {"flat-flat", -20},
    {"three-quarters-flat", -15},
    {"flat", -10},
    {"quarter-flat", -5},
    {"natural", 0},
    {"quarter-sharp", 5},
    {"sharp", 10},
    {"three-quarters-sharp", 15},
    {"double-sharp", 20},
    // Read, never written: each has a name above for its alter.
    {"sharp-sharp", 20},
    {"natural-sharp", 10},
    {"natural-flat", -10},
}};
// The signs written: the rest are only read.
constexpr std::size_t kWrittenSigns = 9;
// Fails the build when a name is added or taken out above without changing the count.
static_assert(kSignNames[kWrittenSigns].text == "sharp-sharp");

}  // namespace

std::int64_t DecimalAlter::whole() const { return scaled / powerOfTen(digits); }

// Tells whether the alter equals `semitones` and `tenths` together; for a flat alter both are zero
// or negative, so -1.5 is asked as -1 and -5.
bool DecimalAlter::is(std::int64_t semitones, int tenths) const {
  // Compared at the finer of the two scales.
  const int finest = digits > 1 ? digits : 1;
  // The scale has at least one digit, to hold the tenths. An alter of 0.50 is 50 with two digits,
  // and 5 tenths become 5 * 10 = 50, so they are equal.
  const std::int64_t mine = scaled * powerOfTen(finest - digits);
  return mine == (semitones * 10 + tenths) * powerOfTen(finest - 1);
}

DecimalAlter DecimalAlter::plus(std::int64_t semitones) const {
  return DecimalAlter{scaled + semitones * powerOfTen(digits), digits};
}

// Both are brought to the finer scale before adding, so nothing is rounded: 0.5 and 0.25 become 50
// and 25, giving 75 with two digits.
DecimalAlter DecimalAlter::plus(const DecimalAlter& other) const {
  const int finest = std::max(digits, other.digits);
  return DecimalAlter{
      scaled * powerOfTen(finest - digits) + other.scaled * powerOfTen(finest - other.digits),
      finest};
}

std::string DecimalAlter::text() const {
  if (scaled == 0) return {};
  // Nearly every alter is a whole semitone or two.
  if (digits == 0 && scaled >= -2 && scaled <= 2) {
    // Indexed by the alter plus 2; the middle entry only keeps the places in step, as zero has
    // returned already.
    constexpr std::string_view kWhole[] = {"-2", "-1", "", "1", "2"};
    return std::string(kWhole[scaled + 2]);
  }
  const std::int64_t power = powerOfTen(digits);
  const std::int64_t magnitude = scaled < 0 ? -scaled : scaled;
  // The sign is written apart from the whole part, which is 0 for -0.5 and would lose it.
  std::string result = scaled < 0 ? "-" : "";
  result += std::to_string(magnitude / power);
  std::int64_t fraction = magnitude % power;
  if (fraction == 0) return result;
  // Filled from the right over zeros, so that inner zeros survive: 105 with two digits leaves 5,
  // written "05", and gives "1.05".
  std::string fractionDigits(static_cast<std::size_t>(digits), '0');
  for (int i = digits - 1; i >= 0; --i, fraction /= 10) {
    fractionDigits[static_cast<std::size_t>(i)] = static_cast<char>('0' + fraction % 10);
  }
  while (fractionDigits.back() == '0') fractionDigits.pop_back();
  return result + "." + fractionDigits;
}

std::optional<DecimalAlter> parseDecimalAlter(std::string_view text) {
  if (const std::optional<int> digit = oneDigitNumber(text)) return DecimalAlter{*digit, 0};
  const std::optional<DecimalText> number = readDecimal(text);
  if (!number || number->fraction.size() > kMostFractionDigits) return std::nullopt;
  const std::optional<std::int64_t> whole = valueOfDigits(number->whole, kLargestAlter);
  if (!whole) return std::nullopt;
  DecimalAlter alter{*whole, 0};
  for (const char digit : number->fraction) {
    alter.scaled = alter.scaled * 10 + (digit - '0');
    ++alter.digits;
  }
  // The sign comes last, since the digits are gathered as a magnitude: "-1.25" builds 125, then
  // becomes -125 with two digits.
  if (number->negative) alter.scaled = -alter.scaled;
  return alter;
}

// Floor division and its remainder keep the letter in range below octave 0: position -1 is the B
// of octave -1.
std::int64_t SpelledPitch::octave() const { return floorDiv(position, kLettersPerOctave); }
int SpelledPitch::letter() const { return static_cast<int>(floorMod(position, kLettersPerOctave)); }
char SpelledPitch::letterName() const { return kLetterNames[static_cast<std::size_t>(letter())]; }

// Knows capitals only; parseTonic raises a small letter before asking.
std::optional<int> letterOf(char name) {
  const std::size_t at = kLetterNames.find(name);
  if (name == '\0' || at == std::string_view::npos) return std::nullopt;
  return static_cast<int>(at);
}

// The letter moves by the interval's steps, and the alter takes up what the natural letters leave
// of its semitones. C up a minor third (2 steps, 3 semitones) lands on E, 4 above C, so the alter
// is 3 - 4 = -1: E♭.
SpelledPitch movePitch(const SpelledPitch& pitch, const SpelledInterval& interval) {
  SpelledPitch moved{pitch.position + interval.steps, {}};
  if (pitch.alter.digits == 0 && interval.fraction.scaled == 0) {
    // Whole semitones, nearly every note: the same, without the scale.
    std::int64_t alter = pitch.alter.scaled + interval.semitones -
                         (naturalSemitone(moved.position) - naturalSemitone(pitch.position));
    // Each turn moves one letter and takes the distance between the naturals out of the alter, so
    // the sound stays the same. The distance must be read before the position changes.
    while (alter > 2) {
      alter -= naturalSemitone(moved.position + 1) - naturalSemitone(moved.position);
      ++moved.position;
    }
    while (alter < -2) {
      alter += naturalSemitone(moved.position) - naturalSemitone(moved.position - 1);
      --moved.position;
    }
    moved.alter = DecimalAlter{alter, 0};
    return moved;
  }
  moved.alter = pitch.alter.plus(interval.fraction)
                    .plus(interval.semitones -
                          (naturalSemitone(moved.position) - naturalSemitone(pitch.position)));
  // F triple sharp is G sharp: the same pitch on the next letter.
  while (moved.alter.scaled > 2 * powerOfTen(moved.alter.digits)) {
    // The limit is on the scaled alter, so 2.5 counts as beyond two sharps: F with 2.5 becomes G
    // with 0.5.
    const std::int64_t next = moved.position + 1;
    moved.alter = moved.alter.plus(-(naturalSemitone(next) - naturalSemitone(moved.position)));
    moved.position = next;
  }
  while (moved.alter.scaled < -2 * powerOfTen(moved.alter.digits)) {
    const std::int64_t next = moved.position - 1;
    moved.alter = moved.alter.plus(naturalSemitone(moved.position) - naturalSemitone(next));
    moved.position = next;
  }
  return moved;
}

MovedKey moveKey(std::int64_t fifths, const SpelledInterval& interval,
                 std::optional<std::int64_t> kept, Sevens sevens) {
  // Twelve fifths are an enharmonic change, the same sound under another name. Each such change
  // below is matched by one letter step in the interval, while its semitones stay.
  MovedKey moved{fifths + interval.fifths(), interval};
  // An empty `kept` equals no number. A key that matches it is returned even when it has more
  // signs than the limits below allow.
  if (moved.fifths == kept) return moved;
  const bool both = sevens == Sevens::kBothStay;
  const std::int64_t mostSharps = both || sevens == Sevens::kSharpsStay ? 7 : 6;
  const std::int64_t mostFlats = both || sevens == Sevens::kFlatsStay ? 7 : 6;
  // B major (5) up a major second gives 7, C♯. Where seven sharps do not stay, it becomes -5, D♭,
  // and the interval has 2 steps in place of 1. The limits leave at least 13 places, so the second
  // loop cannot undo the first.
  while (moved.fifths > mostSharps) {
    moved.fifths -= 12;
    ++moved.interval.steps;
  }
  while (moved.fifths < -mostFlats) {
    moved.fifths += 12;
    --moved.interval.steps;
  }
  return moved;
}

std::int64_t tonicOfKey(std::int64_t fifths, std::string_view mode) {
  struct ModeTonic {
    std::string_view mode;
    int fromMajor;
  };
  // How far each mode's tonic lies from that of the major key with the same signs, in fifths: no
  // signs and dorian give 2, which is D. These names must be in small letters, for only the
  // caller's mode is lowered in the comparison.
  constexpr std::array<ModeTonic, 7> kModes = {{{"minor", 3},
                                                {"aeolian", 3},
                                                {"dorian", 2},
                                                {"phrygian", 4},
                                                {"lydian", -1},
                                                {"mixolydian", 1},
                                                {"locrian", 5}}};
  // Modes are named in any case ("Minor").
  const auto sameName = [](std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
             return (x >= 'A' && x <= 'Z' ? static_cast<char>(x - 'A' + 'a') : x) == y;
           });
  };
  for (const ModeTonic& known : kModes) {
    if (sameName(mode, known.mode)) return fifths + known.fromMajor;
  }
  // An empty or unlisted mode is counted as major.
  return fifths;
}

std::optional<Tonic> parseTonic(std::string_view text) {
  if (text.empty()) return std::nullopt;
  char name = text[0];
  if (name >= 'a' && name <= 'g') name = static_cast<char>(name - 'a' + 'A');
  const std::optional<int> letter = letterOf(name);
  if (!letter) return std::nullopt;
  // In the order C D E F G A B; parsePitchName takes the same numbers off again to count the
  // signs, so the two tables must agree.
  constexpr std::array<int, kLettersPerOctave> kLetterFifths = {0, 2, 4, -1, 1, 3, 5};
  Tonic tonic{kLetterFifths[static_cast<std::size_t>(*letter)], *letter};
  text.remove_prefix(1);
  int signs = 0;
  while (!text.empty()) {
    constexpr std::string_view kSharpSign = "\u266F", kFlatSign = "\u266D";
    if (text.starts_with('#') || text.starts_with(kSharpSign)) {
      tonic.fifths += 7;
      text.remove_prefix(text[0] == '#' ? 1 : kSharpSign.size());
    } else if (text.starts_with('b') || text.starts_with(kFlatSign)) {
      tonic.fifths -= 7;
      text.remove_prefix(text[0] == 'b' ? 1 : kFlatSign.size());
    } else {
      return std::nullopt;
    }
    // A third sign refuses the whole text.
    if (++signs > 2) return std::nullopt;
  }
  return tonic;
}

std::optional<SpelledInterval> parseIntervalName(std::string_view text) {
  bool down = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    down = text[0] == '-';
    text.remove_prefix(1);
  }
  std::size_t qualityEnd = 0;
  while (qualityEnd < text.size() &&
         std::string_view("PMmAd").find(text[qualityEnd]) != std::string_view::npos) {
    ++qualityEnd;
  }
  const std::string_view quality = text.substr(0, qualityEnd);
  const std::optional<DecimalText> digits = readDecimal(text.substr(qualityEnd));
  // The earlier tests ensure a digit was read, so there is a character at `qualityEnd` by the time
  // it is looked at. A plus sign may stand before the quality but not between it and the number.
  if (quality.empty() || !digits || digits->negative || digits->point || digits->whole.empty() ||
      text[qualityEnd] == '+') {
    return std::nullopt;
  }
  const std::optional<std::int64_t> number = valueOfDigits(digits->whole, 1000);
  if (!number || *number < 1) return std::nullopt;
  // Interval numbers count both ends, so a unison is 1 and moves no letters. M10 is 9 steps: one
  // octave and a third, 12 + 4 = 16 semitones.
  const std::int64_t steps = *number - 1;
  const std::int64_t octaves = steps / kLettersPerOctave;
  const int simple = static_cast<int>(steps % kLettersPerOctave);  // 0 a unison … 6 a seventh
  constexpr int kNatural[kLettersPerOctave] = {0, 2, 4, 5, 7, 9, 11};
  const bool perfect = simple == 0 || simple == 3 || simple == 4;
  // From the number's natural size: P, or M and m; A and d one step out,
  // each further A or d one more.
  std::int64_t change = 0;
  if (quality == "P" && perfect) {
    change = 0;
  } else if (quality == "M" && !perfect) {
    change = 0;
  } else if (quality == "m" && !perfect) {
    change = -1;
  } else if (quality.find_first_not_of('A') == std::string_view::npos) {
    change = static_cast<std::int64_t>(quality.size());
  } else if (quality.find_first_not_of('d') == std::string_view::npos) {
    // A perfect size is one semitone above diminished, a major size two, with minor between: d5 is
    // 7 - 1 = 6 and d7 is 11 - 2 = 9.
    change = -static_cast<std::int64_t>(quality.size()) - (perfect ? 0 : 1);
    // A diminished unison would go below the note it starts from.
    if (steps == 0) return std::nullopt;
  } else {
    return std::nullopt;
  }
  const SpelledInterval interval{steps, 12 * octaves + kNatural[simple] + change};
  return down ? SpelledInterval{-interval.steps, -interval.semitones} : interval;
}

SpelledInterval intervalBetweenTonics(std::int64_t fromFifths, const Tonic& to) {
  const std::int64_t fifths = to.fifths - fromFifths;
  // Seven fifths make a semitone: the semitones are 7 × fifths, mod 12.
  std::int64_t semitones = floorMod(7 * fifths, 12);
  // Now from -5 to 6, the nearer way round, with the tritone going up.
  if (semitones > 6) semitones -= 12;
  // Up or down as asked: an octave more the other way keeps the spelling.
  if (to.direction > 0 && semitones <= 0) semitones += 12;
  // A move to the same tonic becomes a full octave when a direction is asked for, as zero is
  // shifted too.
  if (to.direction < 0 && semitones >= 0) semitones -= 12;
  // Exact, because 7 * 7 leaves 1 when divided by 12. From C to E♭ is -3 fifths and 3 semitones:
  // (21 + 3) / 12 = 2 steps, a minor third. Downward it is -9 semitones and -5 steps, a major
  // sixth.
  return SpelledInterval{(7 * semitones - fifths) / 12, semitones};
}

std::optional<std::string_view> accidentalTextOf(const DecimalAlter& alter) {
  // Nearly every alter is whole: its sign by its number of semitones.
  if (alter.digits == 0 && alter.scaled >= -2 && alter.scaled <= 2) {
    constexpr std::array<std::string_view, 5> kWhole = {"flat-flat", "flat", "natural", "sharp",
                                                        "double-sharp"};
    return kWhole[static_cast<std::size_t>(alter.scaled + 2)];
  }
  // Reached by quarter tones and by whole alters that carry fraction digits, such as 1.0. Stopping
  // at the written names keeps those that are only read out of the result.
  for (std::size_t i = 0; i < kWrittenSigns; ++i) {
    const SignName& sign = kSignNames[i];
    // Division and remainder both keep the sign: -15 tenths are asked as -1 and -5.
    if (alter.is(sign.tenths / 10, sign.tenths % 10)) return sign.text;
  }
  return std::nullopt;
}

bool followsAlter(std::string_view accidentalText) {
  return alterOfAccidentalText(accidentalText).has_value();
}

std::optional<DecimalAlter> alterOfAccidentalText(std::string_view accidentalText) {
  for (const SignName& sign : kSignNames) {
    if (sign.text == accidentalText) {
      // Whole values get no fraction digit, so movePitch and accidentalTextOf can take their short
      // way; "quarter-flat" becomes -5 with one digit.
      return sign.tenths % 10 == 0 ? DecimalAlter{sign.tenths / 10, 0}
                                   : DecimalAlter{sign.tenths, 1};
    }
  }
  return std::nullopt;
}

}  // namespace notavo
