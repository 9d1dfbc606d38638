/*
 * Finds fixed byte texts in a line and reads the byte or the number behind them. The readers
 * behind a tag just add its length to the column given, without checking that the tag stands
 * there.
 */
#include "transpose/tag_readers.h"

#include <limits>

namespace notavo {

std::optional<std::size_t> findTag(std::string_view line, std::string_view tag, std::size_t from) {
  const std::size_t column = line.find(tag, from);
  if (column == std::string_view::npos) return std::nullopt;
  return column;
}

char charAfterTag(std::string_view line, std::size_t column, std::string_view tag) {
  const std::size_t at = column + tag.size();
  return at < line.size() ? line[at] : '\0';
}

std::int32_t joinDigit(std::int32_t value, int digit) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  // Tested before multiplying, which could overflow: 214748364 takes a 7, but an 8 gives the
  // maximum.
  if (value > (kMax - digit) / 10) return kMax;
  return value * 10 + digit;
}

std::int32_t digitsOf(std::string_view text) {
  std::int32_t value = 0;
  for (const char c : text) {
    if (c >= '0' && c <= '9') value = joinDigit(value, c - '0');
  }
  return value;
}

std::int32_t numberAfterTag(std::string_view line, std::size_t column, std::string_view tag) {
  const std::size_t at = column + tag.size();
  // substr would throw for a start past the line's end.
  if (at >= line.size()) return 0;
  return digitsOf(line.substr(at));
}

}  // namespace notavo
