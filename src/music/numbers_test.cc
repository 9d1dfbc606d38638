/*
 * Pins down the number readers at their edges: the last value accepted, the first one refused, and
 * texts that only look like numbers. The cases sit in tables, and each failure prints the text
 * that caused it.
 */
#include "music/numbers.h"

#include <gtest/gtest.h>

#include <string_view>

namespace notavo {
namespace {

TEST(Numbers, JoinDigitStaysAtTheLargestValue) {
  EXPECT_EQ(joinDigit(0, 7), 7);
  EXPECT_EQ(joinDigit(214748364, 7), 2147483647);
  // One past the largest 32-bit value, where the line above lands exactly on it.
  EXPECT_EQ(joinDigit(214748364, 8), 2147483647);
  EXPECT_EQ(joinDigit(2147483647, 9), 2147483647);
}

TEST(Numbers, ParseWholeNumberTakesASignedNumberUpToAMillion) {
  const struct {
    std::string_view text;
    std::optional<std::int64_t> value;
  } cases[] = {
      {"0", 0},
      {"-3", -3},
      {"+4", 4},
      {"1000000", 1000000},
      {"1000001", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"1.5", std::nullopt},
      {" 2", std::nullopt},
      {"99999999999999999999", std::nullopt},
  };
  // The bound itself passes and one more is refused. The twenty nines would not fit 64 bits, but
  // reading stops at the seventh digit.
  for (const auto& c : cases) EXPECT_EQ(parseWholeNumber(c.text), c.value) << c.text;
}

TEST(Numbers, ReadDecimalSplitsSignWholeAndFraction) {
  const struct {
    std::string_view text;
    bool read, negative;
    std::string_view whole;
    bool point;
    std::string_view fraction;
  } cases[] = {
      {"-1", true, true, "1", false, ""},     {"+0.50", true, false, "0", true, "50"},
      {".5", true, false, "", true, "5"},     {"1.", true, false, "1", true, ""},
      {"007", true, false, "007", false, ""}, {"", false, false, "", false, ""},
      {"-", false, false, "", false, ""},     {".", false, false, "", false, ""},
      {"1.2.3", false, false, "", false, ""}, {"1e3", false, false, "", false, ""},
      {" 1", false, false, "", false, ""},    {"--1", false, false, "", false, ""},
  };
  for (const auto& c : cases) {
    const std::optional<DecimalText> number = readDecimal(c.text);
    ASSERT_EQ(number.has_value(), c.read) << c.text;
    // A refused text has no parts to compare, so the other columns of its row go unused.
    if (!number) continue;
    EXPECT_EQ(number->negative, c.negative) << c.text;
    // Digits are kept as written: "007" keeps its zeros, and "+0.50" the last zero of its
    // fraction.
    EXPECT_EQ(number->whole, c.whole) << c.text;
    EXPECT_EQ(number->point, c.point) << c.text;
    EXPECT_EQ(number->fraction, c.fraction) << c.text;
  }
  EXPECT_EQ(valueOfDigits("1000", 1000), 1000);
  EXPECT_EQ(valueOfDigits("1001", 1000), std::nullopt);
  EXPECT_EQ(valueOfDigits("99999999999999999999999", 1000), std::nullopt);
}

}  // namespace
}  // namespace notavo
