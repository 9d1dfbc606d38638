#include "stream/xml_text.h"

#include <gtest/gtest.h>

#include <string>

namespace notavo {
namespace {

TEST(XmlText, JoinDigitStaysAtTheLargestValue) {
  EXPECT_EQ(joinDigit(0, 7), 7);
  EXPECT_EQ(joinDigit(214748364, 7), 2147483647);
  EXPECT_EQ(joinDigit(214748364, 8), 2147483647);
  EXPECT_EQ(joinDigit(2147483647, 9), 2147483647);
}

TEST(XmlText, ParseWholeNumberTakesASignedNumberUpToAMillion) {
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
  for (const auto& c : cases) EXPECT_EQ(parseWholeNumber(c.text), c.value) << c.text;
}

TEST(XmlText, ReadDecimalSplitsSignWholeAndFraction) {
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
    if (!number) continue;
    EXPECT_EQ(number->negative, c.negative) << c.text;
    EXPECT_EQ(number->whole, c.whole) << c.text;
    EXPECT_EQ(number->point, c.point) << c.text;
    EXPECT_EQ(number->fraction, c.fraction) << c.text;
  }
  EXPECT_EQ(valueOfDigits("1000", 1000), 1000);
  EXPECT_EQ(valueOfDigits("1001", 1000), std::nullopt);
  EXPECT_EQ(valueOfDigits("99999999999999999999999", 1000), std::nullopt);
}

TEST(XmlText, AttributeOfFindsTheNamedAttributeWithEitherQuote) {
  const std::string_view attributes = R"( id="P1" name = 'Flute' full-path="a&amp;b.xml")";
  const auto id = attributeOf(attributes, "id");
  ASSERT_TRUE(id);
  EXPECT_EQ(id->value, "P1");
  EXPECT_EQ(attributes.substr(id->start, id->end - id->start), R"(id="P1")");
  EXPECT_EQ(attributeOf(attributes, "name")->value, "Flute");
  EXPECT_EQ(attributeOf(attributes, "full-path")->value, "a&amp;b.xml");
  EXPECT_FALSE(attributeOf(attributes, "path"));      // a name is matched whole
  EXPECT_FALSE(attributeOf(R"( id=P1)", "id"));       // no quotes
  EXPECT_FALSE(attributeOf(R"( id="P1)", "id"));      // no closing quote
  EXPECT_FALSE(attributeOf(R"( a="id='x'")", "id"));  // inside another value
}

TEST(XmlText, WithEntitiesResolvedTakesThePredefinedOnes) {
  EXPECT_EQ(withEntitiesResolved("a&amp;b&lt;c&gt;&quot;&apos;"), "a&b<c>\"'");
  EXPECT_EQ(withEntitiesResolved("R&D &unknown; &"), "R&D &unknown; &");
  // Character references, in UTF-8; one that names no character stays.
  EXPECT_EQ(withEntitiesResolved("B&#x266D; B&#9837; &#65;&#x1D12B;"),
            "B\u266D B\u266D A\U0001D12B");
  EXPECT_EQ(withEntitiesResolved("&#xD800; &#0; &#x; &#12a;"), "&#xD800; &#0; &#x; &#12a;");
}

TEST(XmlText, ContentBetweenIsTrimmedAndPlaced) {
  const std::string_view text = "<fifths> -2\n</fifths>";
  const Content content = contentBetween(text, 8, 12);
  EXPECT_EQ(content.text, "-2");
  EXPECT_EQ(content.at, 9u);
}

}  // namespace
}  // namespace notavo
