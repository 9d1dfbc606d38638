#include "music/pitch_speller.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <span>

#include "music/messages.h"
#include "music/numbers.h"

namespace notavo {

namespace {

constexpr int kLowestOctave = 0;
constexpr int kHighestOctave = 9;
// An alter beyond this many semitones is not a spelling of any note.
constexpr int kLargestAlter = 1000;

// An octave from 0 to 9 written as an integer: an optional plus sign, then
// digits. The octave is one digit, as every exporter writes it; "04" or "+4"
// mean the same and are rewritten as one digit.
std::optional<int> parseOctave(std::string_view text) {
  // Nearly always a digit alone.
  if (text.size() == 1 && text[0] >= '0' && text[0] <= '9') return text[0] - '0';
  const std::optional<DecimalText> number = readDecimal(text);
  if (!number || number->negative || number->point || number->whole.empty()) return std::nullopt;
  std::string_view digits = number->whole;
  while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
  if (digits.size() != 1) return std::nullopt;
  return digits[0] - '0';
}

// An alter value, a decimal number of semitones: its whole part (toward zero)
// and the digits of its fraction, which keeps the sign of the whole value.
struct AlterValue {
  int whole = 0;
  bool negative = false;
  std::string fraction;  // without trailing zeros; empty for a whole number
};

// Reads `text` into `value`, which starts as zero; false when it is no
// number.
bool parseAlter(std::string_view text, AlterValue& value) {
  if (const std::optional<int> digit = oneDigitNumber(text)) {
    value.negative = text[0] == '-';
    value.whole = *digit;
    return true;
  }
  const std::optional<DecimalText> number = readDecimal(text);
  if (!number) return false;
  const std::optional<std::int64_t> whole = valueOfDigits(number->whole, kLargestAlter);
  if (!whole) return false;
  value.negative = number->negative;
  value.whole = static_cast<int>(value.negative ? -*whole : *whole);
  value.fraction = number->fraction;
  while (!value.fraction.empty() && value.fraction.back() == '0') value.fraction.pop_back();
  return true;
}

// The alter of a microtone moved: the table's accidental (0 or 1) plus the
// fraction the note had, so that it keeps its quarter or third.
std::string microtoneAlter(int accidental, const AlterValue& old) {
  if (!old.negative) return std::to_string(accidental) + "." + old.fraction;
  if (accidental == 0) return "-0." + old.fraction;
  // 1 - 0.f: the tens complement of the fraction's digits. The last digit is
  // not zero, so it alone is taken from ten and every other digit from nine.
  std::string digits = old.fraction;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    const int from = i + 1 == digits.size() ? 10 : 9;
    digits[i] = static_cast<char>('0' + from - (digits[i] - '0'));
  }
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
  return "0." + digits;
}

// The note as the trace names it as written: its letter and, for an alter
// that has been read, "1" as a sharp and anything else by its first
// character (a flat as '-').
NoteName nameAsWritten(const WrittenPitch& pitch) {
  const char accidental = !pitch.hasAlter ? '\0' : pitch.alter[0] == '1' ? '+' : pitch.alter[0];
  return makeNoteName(pitch.step[0], accidental);
}

SpellingFailure failure(SpellingFault fault, std::string_view reason) {
  return SpellingFailure{fault, std::string(reason)};
}

}  // namespace

std::optional<SpellingFailure> respell(const WrittenPitch& pitch, std::int64_t key,
                                       RespelledPitch& result) {
  const std::optional<int> letterIndex =
      pitch.step.size() == 1 ? noteIndexOf(makeNoteName(pitch.step[0])) : std::nullopt;
  if (!letterIndex) return failure(SpellingFault::kStep, messages::kBadStep);
  const std::optional<int> octave = parseOctave(pitch.octave);
  if (!octave) return failure(SpellingFault::kOctave, messages::kBadOctave);

  AlterValue alter;
  if (pitch.hasAlter && !parseAlter(pitch.alter, alter)) {
    return failure(SpellingFault::kAlter, messages::kBadAlter);
  }
  result.oldName = nameAsWritten(pitch);
  result.oldOctave = *octave;
  result.pitchNumber = *letterIndex + alter.whole + kSemitonesPerOctave * *octave;

  const ShiftedNote shifted = shiftNote(static_cast<int>(floorMod(result.pitchNumber, 12)),
                                        floorDiv(result.pitchNumber, 12), key);
  if (shifted.octave < kLowestOctave || shifted.octave > kHighestOctave) {
    return SpellingFailure{SpellingFault::kOctaveOutOfRange,
                           messages::octaveOutOfRange(shifted.octave)};
  }
  result.newOctave = shifted.octave;
  result.newName = noteNameAt(shifted.index);
  const int newAccidental = result.newName.accidental() == '+' ? 1 : 0;
  // Empty for a plain natural; assigned in place, for this is every note.
  if (alter.fraction.empty()) {
    result.newAlter.clear();
    if (newAccidental != 0) result.newAlter.push_back('1');
  } else {
    result.newAlter = microtoneAlter(newAccidental, alter);
  }
  return std::nullopt;
}

std::optional<SpellingFailure> respellInKey(const WrittenPitch& pitch,
                                            const SpelledInterval& interval,
                                            RespelledPitch& result) {
  const std::optional<int> letter = pitch.step.size() == 1 ? letterOf(pitch.step[0]) : std::nullopt;
  if (!letter) return failure(SpellingFault::kStep, messages::kBadStep);
  const std::optional<int> octave = parseOctave(pitch.octave);
  if (!octave) return failure(SpellingFault::kOctave, messages::kBadOctave);
  DecimalAlter alter;
  if (pitch.hasAlter) {
    const std::optional<DecimalAlter> parsed = parseDecimalAlter(pitch.alter);
    if (!parsed) return failure(SpellingFault::kAlter, messages::kBadAlter);
    alter = *parsed;
  }
  result.oldName = nameAsWritten(pitch);
  result.oldOctave = *octave;
  result.oldSpelling = SpelledPitch{kLettersPerOctave * *octave + *letter, alter};
  result.pitchNumber =
      static_cast<int>(naturalSemitone(result.oldSpelling.position) + alter.whole());

  result.newSpelling = movePitch(result.oldSpelling, interval);
  const std::int64_t newOctave = result.newSpelling.octave();
  if (newOctave < kLowestOctave || newOctave > kHighestOctave) {
    return SpellingFailure{SpellingFault::kOctaveOutOfRange, messages::octaveOutOfRange(newOctave)};
  }
  result.newOctave = newOctave;
  // At most two sharps or flats: the letter and two signs.
  const std::int64_t signs = result.newSpelling.alter.whole();
  const char sign = signs > 0 ? '+' : '-';
  result.newName = makeNoteName(result.newSpelling.letterName(), signs != 0 ? sign : '\0');
  if (signs > 1 || signs < -1) result.newName.bytes[2] = sign;
  result.newAlter = result.newSpelling.alter.text();
  return std::nullopt;
}

}  // namespace notavo
