// The twelve semitones of the octave and the arithmetic that moves a note.
#ifndef NOTAVO_MUSIC_NOTE_TABLE_H_
#define NOTAVO_MUSIC_NOTE_TABLE_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace notavo {

// Twelve cells of three characters, C upward: the letter, '+' for a sharp or a
// space for a natural, and a space. Sharps only: no flats, no E+ or B+.
inline constexpr std::string_view NoteTable = "C  C+ D  D+ E  F  F+ G  G+ A  A+ B  ";
inline constexpr int kSemitonesPerOctave = 12;

// A note's letter and accidental character ('+' for a sharp; a space or zero
// for a natural), zero-filled so that it reads as a text of one or two bytes.
struct NoteName {
  std::array<char, 4> bytes{};

  // The text up to the first zero byte.
  std::string_view text() const;
  // Byte 0: the letter.
  char letter() const { return bytes[0]; }
  // Byte 1: the accidental character.
  char accidental() const { return bytes[1]; }
};

// A name made from a letter and an accidental character (zero for none).
inline NoteName makeNoteName(char letter, char accidental = '\0') {
  NoteName name;
  name.bytes[0] = letter;
  name.bytes[1] = accidental;
  return name;
}

// The cell whose text starts with the name's text: C 0, C+ 1, D 2 … B 11. An
// empty name gives 0. A name the table does not know (a flat, E+, B+, a letter
// outside A to G) gives nothing.
std::optional<int> noteIndexOf(const NoteName& name);

struct ShiftedNote {
  int index;            // 0 … 11
  std::int64_t octave;  // may leave 0 … 9; the caller decides what that means
};

// Division and remainder that round toward minus infinity.
inline std::int64_t floorDiv(std::int64_t value, std::int64_t divisor) {
  std::int64_t quotient = value / divisor;
  if ((value % divisor != 0) && ((value < 0) != (divisor < 0))) --quotient;
  return quotient;
}
inline std::int64_t floorMod(std::int64_t value, std::int64_t divisor) {
  return value - floorDiv(value, divisor) * divisor;
}

// Moves a note by `key` semitones, carrying whole octaves. Defined for every
// index in 0 … 11, every octave and every key.
inline ShiftedNote shiftNote(int index, std::int64_t octave, std::int64_t key) {
  // Every operand stays far inside 64 bits: index < 12, |key| < 2^32, and
  // octaves come from a digit or from such a shift.
  const std::int64_t n = index + key;
  return ShiftedNote{static_cast<int>(floorMod(n, kSemitonesPerOctave)),
                     octave + floorDiv(n, kSemitonesPerOctave)};
}

// The name of cell number mod 12 (rounding down, so -1 names B), as the
// table writes it: the letter and '+' or a space.
inline NoteName noteNameAt(std::int64_t number) {
  const auto cell = static_cast<std::size_t>(floorMod(number, kSemitonesPerOctave)) * 3;
  return makeNoteName(NoteTable[cell], NoteTable[cell + 1]);
}

}  // namespace notavo

#endif  // NOTAVO_MUSIC_NOTE_TABLE_H_
