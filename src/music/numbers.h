// The numbers a score or a command line writes: decimal texts, signed or
// not, read exactly and never past a bound.
#ifndef NOTAVO_MUSIC_NUMBERS_H_
#define NOTAVO_MUSIC_NUMBERS_H_

#include <cstdint>
#include <optional>
#include <string_view>

namespace notavo {

// `value` with one more decimal digit behind it, staying at the largest
// 32-bit value once it would pass it.
std::int32_t joinDigit(std::int32_t value, int digit);

// A decimal number as written: an optional sign, the digits of its whole
// part, and those of its fraction behind a point; at least one digit in all,
// and nothing else.
struct DecimalText {
  bool negative = false;
  std::string_view whole;     // its digits as written, leading zeros and all
  bool point = false;         // a point is written
  std::string_view fraction;  // the digits behind it
};
std::optional<DecimalText> readDecimal(std::string_view text);

// The value of a number written as one digit, signed or not ("1", "-1",
// "+2"): nearly every alter is one. Nothing for any other text.
inline std::optional<int> oneDigitNumber(std::string_view text) {
  const bool signedDigit = text.size() == 2 && (text[0] == '-' || text[0] == '+');
  if ((text.size() != 1 && !signedDigit) || text.back() < '0' || text.back() > '9') {
    return std::nullopt;
  }
  const int digit = text.back() - '0';
  return text[0] == '-' ? -digit : digit;
}

// The value of `digits`, or nothing beyond `largest`.
std::optional<std::int64_t> valueOfDigits(std::string_view digits, std::int64_t largest);

// The whole number an element holds, such as a key's fifths; nothing for
// anything else or beyond a million.
std::optional<std::int64_t> parseWholeNumber(std::string_view text);

}  // namespace notavo

#endif  // NOTAVO_MUSIC_NUMBERS_H_
