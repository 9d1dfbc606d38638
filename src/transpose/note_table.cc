#include "transpose/note_table.h"

#include <cstddef>

namespace notavo {

namespace {
constexpr std::size_t kCellWidth = 3;
}

std::string_view NoteName::text() const {
  std::size_t length = 0;
  while (length < bytes.size() && bytes[length] != '\0') ++length;
  return std::string_view(bytes.data(), length);
}

NoteName makeNoteName(char letter, char accidental) {
  NoteName name;
  name.bytes[0] = letter;
  name.bytes[1] = accidental;
  return name;
}

std::optional<int> noteIndexOf(const NoteName& name) {
  // A letter alone, the common case, without a search.
  if (name.bytes[1] == '\0') {
    switch (name.bytes[0]) {
      case '\0':
        return 0;
      case 'C':
        return 0;
      case 'D':
        return 2;
      case 'E':
        return 4;
      case 'F':
        return 5;
      case 'G':
        return 7;
      case 'A':
        return 9;
      case 'B':
        return 11;
      default:
        return std::nullopt;
    }
  }
  const std::size_t offset = NoteTable.find(name.text());
  if (offset == std::string_view::npos) return std::nullopt;
  // A match that does not start a cell would be a letter matched against an
  // accidental or a padding space: the table has no such name.
  if (offset % kCellWidth != 0) return std::nullopt;
  return static_cast<int>(offset / kCellWidth);
}

std::int64_t floorDiv(std::int64_t value, std::int64_t divisor) {
  std::int64_t quotient = value / divisor;
  if ((value % divisor != 0) && ((value < 0) != (divisor < 0))) --quotient;
  return quotient;
}

std::int64_t floorMod(std::int64_t value, std::int64_t divisor) {
  return value - floorDiv(value, divisor) * divisor;
}

ShiftedNote shiftNote(int index, std::int64_t octave, std::int64_t key) {
  // Every operand stays far inside 64 bits: index < 12, |key| < 2^32, and
  // octaves come from a digit or from such a shift.
  const std::int64_t n = index + key;
  return ShiftedNote{static_cast<int>(floorMod(n, kSemitonesPerOctave)),
                     octave + floorDiv(n, kSemitonesPerOctave)};
}

NoteName noteNameAt(std::int64_t number) {
  const auto cell = static_cast<std::size_t>(floorMod(number, kSemitonesPerOctave)) * kCellWidth;
  return makeNoteName(NoteTable[cell], NoteTable[cell + 1]);
}

}  // namespace notavo
