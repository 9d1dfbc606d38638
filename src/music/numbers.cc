/*
 * Reads decimal texts by hand, without locale or exceptions: one function splits a text into sign
 * and digits, others give digits a value under a bound.
 */
#include "music/numbers.h"

#include <limits>

namespace notavo {

std::int32_t joinDigit(std::int32_t value, int digit) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  // Tested before multiplying, so the product cannot overflow: with digit 7 the limit is
  // 214748364, with digit 8 it is 214748363.
  if (value > (kMax - digit) / 10) return kMax;
  return value * 10 + digit;
}

std::optional<DecimalText> readDecimal(std::string_view text) {
  DecimalText number;
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) number.negative = text[i++] == '-';
  const std::size_t wholeStart = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  // The parts are views into the caller's text, which has to outlive them.
  number.whole = text.substr(wholeStart, i - wholeStart);
  if (i < text.size() && text[i] == '.') {
    number.point = true;
    const std::size_t fractionStart = ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    number.fraction = text.substr(fractionStart, i - fractionStart);
  }
  if (i != text.size() || (number.whole.empty() && number.fraction.empty())) return std::nullopt;
  return number;
}

std::optional<std::int64_t> valueOfDigits(std::string_view digits, std::int64_t largest) {
  std::int64_t value = 0;
  for (const char digit : digits) {
    value = value * 10 + (digit - '0');
    // Checking after each digit keeps the value small however long the text is; under a bound of
    // 1000, "99999" stops at its fourth digit.
    if (value > largest) return std::nullopt;
  }
  return value;
}

std::optional<std::int64_t> parseWholeNumber(std::string_view text) {
  const std::optional<DecimalText> number = readDecimal(text);
  if (!number || number->point || number->whole.empty()) return std::nullopt;
  const std::optional<std::int64_t> value = valueOfDigits(number->whole, 1'000'000);
  if (!value) return std::nullopt;
  return number->negative ? -*value : *value;
}

}  // namespace notavo
