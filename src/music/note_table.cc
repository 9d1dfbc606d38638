#include "music/note_table.h"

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

}  // namespace notavo
