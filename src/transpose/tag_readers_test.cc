/*
 * Checks the tag readers on short lines: exact matching, the byte behind a tag, the joining of
 * digits, and what comes back where a line ends early. Columns are written out by hand rather than
 * taken from findTag, so a failure there leaves the other tests standing.
 */
#include "transpose/tag_readers.h"

#include <gtest/gtest.h>

#include <string>

namespace notavo {
namespace {

TEST(TagReaders, FindTagMatchesTheWholeTagOnly) {
  EXPECT_EQ(findTag("          <step>A</step>\n", "<step>"), 10u);
  EXPECT_FALSE(findTag("</step>\n", "<step>"));
  // "step>" does occur here, but behind a '-' and not a '<'.
  EXPECT_FALSE(findTag("<display-step>E</display-step>\n", "<step>"));
  EXPECT_FALSE(findTag("<STEP>A</STEP>\n", "<step>"));
  EXPECT_EQ(findTag("<alter>1</alter><alter>2</alter>", "<alter>"), 0u);  // the first one
}

TEST(TagReaders, CharAfterTagIsTheFirstContentByte) {
  const std::string line = "            <octave>4</octave>\n";
  EXPECT_EQ(charAfterTag(line, 12, "<octave>"), '4');
  EXPECT_EQ(charAfterTag("<step>\n", 0, "<step>"), '\n');
  EXPECT_EQ(charAfterTag("<step>", 0, "<step>"), '\0');
}

TEST(TagReaders, DigitsOfJoinsEveryDigit) {
  EXPECT_EQ(digitsOf(""), 0);
  EXPECT_EQ(digitsOf("no digits"), 0);
  EXPECT_EQ(digitsOf("12\">"), 12);
  EXPECT_EQ(digitsOf("3\" width=\"120\">\n"), 3120);
  EXPECT_EQ(digitsOf("2147483647"), 2147483647);
  EXPECT_EQ(digitsOf("2147483648"), 2147483647);  // stays at the largest value
  // Once the maximum is reached, further digits leave it there.
  EXPECT_EQ(digitsOf("99999999999999999999"), 2147483647);
}

TEST(TagReaders, NumberAfterTagNeverReadsPastTheLine) {
  const std::string_view prefix = "<measure number=\"";
  EXPECT_EQ(numberAfterTag("    <measure number=\"7\">\n", 4, prefix), 7);
  EXPECT_EQ(numberAfterTag("<measure number=\"3\" width=\"120\">\n", 0, prefix), 3120);
  EXPECT_EQ(numberAfterTag("<measure number\n", 0, prefix), 0);
  // The tag would end at offset 18 of a 16-byte line, and the 9 before it is not read.
  EXPECT_EQ(numberAfterTag("9<measure number", 1, prefix), 0);
}

}  // namespace
}  // namespace notavo
