/*
 * Pins down the XML text readers on short literals: which attribute is found and where, which
 * references are resolved or left alone, and where trimmed content stands.
 */
#include "stream/xml_text.h"

#include <gtest/gtest.h>

#include <string>

namespace notavo {
namespace {

TEST(XmlText, AttributeOfFindsTheNamedAttributeWithEitherQuote) {
  const std::string_view attributes = R"( id="P1" name = 'Flute' full-path="a&amp;b.xml")";
  const auto id = attributeOf(attributes, "id");
  ASSERT_TRUE(id);
  EXPECT_EQ(id->value, "P1");
  // The span runs from the name through the closing quote, without the blank in front.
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
  // The first '&' has its nearest ';' behind "unknown", yet only the '&' itself may be passed
  // over.
  EXPECT_EQ(withEntitiesResolved("R&D &unknown; &"), "R&D &unknown; &");
  // Character references, in UTF-8; one that names no character stays.
  EXPECT_EQ(withEntitiesResolved("B&#x266D; B&#9837; &#65;&#x1D12B;"),
            "B\u266D B\u266D A\U0001D12B");
  // A surrogate, zero, no digits at all, and a hexadecimal digit in a decimal reference.
  EXPECT_EQ(withEntitiesResolved("&#xD800; &#0; &#x; &#12a;"), "&#xD800; &#0; &#x; &#12a;");
}

TEST(XmlText, ContentBetweenIsTrimmedAndPlaced) {
  const std::string_view text = "<fifths> -2\n</fifths>";
  // The start tag fills bytes 0 to 7 and the end tag starts at 12; the blank at 8 is trimmed,
  // hence 9.
  const Content content = contentBetween(text, 8, 12);
  EXPECT_EQ(content.text, "-2");
  EXPECT_EQ(content.at, 9u);
}

}  // namespace
}  // namespace notavo
