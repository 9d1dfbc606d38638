#include "transpose/tag_readers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

namespace notavo {
namespace {

TEST(TagReaders, FindTagMatchesTheWholeTagOnly) {
  EXPECT_EQ(findTag("          <step>A</step>\n", "<step>"), 10u);
  EXPECT_FALSE(findTag("</step>\n", "<step>"));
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
  EXPECT_EQ(digitsOf("99999999999999999999"), 2147483647);
}

TEST(TagReaders, NumberAfterTagNeverReadsPastTheLine) {
  const std::string_view prefix = "<measure number=\"";
  EXPECT_EQ(numberAfterTag("    <measure number=\"7\">\n", 4, prefix), 7);
  EXPECT_EQ(numberAfterTag("<measure number=\"3\" width=\"120\">\n", 0, prefix), 3120);
  EXPECT_EQ(numberAfterTag("<measure number\n", 0, prefix), 0);
  EXPECT_EQ(numberAfterTag("9<measure number", 1, prefix), 0);
}

TEST(TagReaders, FindTagOfInterestSkipsOtherTagsAndCountsLineFeeds) {
  struct Case {
    std::string_view text;
    std::size_t at;
    std::uint64_t lineFeeds;
  };
  const Case cases[] = {
      {"", std::string_view::npos, 0},
      {"<note>\n<duration>1</duration>\n", std::string_view::npos, 2},
      {"<note>\n  <pitch>\n", 9, 1},
      {"</pitch>\n<measure number=\"2\">", 9, 1},
      {"\n\n<!-- c -->", 2, 2},
      {"<?xml version=\"1.0\"?>", 0, 0},
      {"text ends in <", std::string_view::npos, 0},
      {"a long line of plain text, far past sixteen bytes\n<type>whole</type>\n  <pitch>", 71, 2},
      {"0123456789abcde<pitch>", 15, 0},  // a '<' in the last byte of a block of sixteen
      {"0123456789abcdef<m", 16, 0},
  };
  for (const Case& c : cases) {
    std::uint64_t feeds = 0;
    EXPECT_EQ(findTagOfInterest(c.text, feeds), c.at) << c.text;
    EXPECT_EQ(feeds, c.lineFeeds) << c.text;
  }
}

TEST(TagReaders, FindTagOfInterestAndCountLineFeedsAgreeWithAByteByByteSearch) {
  std::mt19937 random(7);
  const std::string_view alphabet = "<<<pm!?\nx/";
  for (int round = 0; round < 5000; ++round) {
    std::string text(random() % 80, ' ');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    std::size_t expected = std::string_view::npos;
    std::uint64_t expectedFeeds = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '<' && i + 1 < text.size() &&
          std::string_view("!?pm").find(text[i + 1]) != std::string_view::npos) {
        expected = i;
        break;
      }
      if (text[i] == '\n') ++expectedFeeds;
    }
    std::uint64_t feeds = 5;
    ASSERT_EQ(findTagOfInterest(text, feeds), expected) << text;
    ASSERT_EQ(feeds, 5 + expectedFeeds) << text;
    ASSERT_EQ(countLineFeeds(text),
              static_cast<std::uint64_t>(std::count(text.begin(), text.end(), '\n')))
        << text;
  }
}

}  // namespace
}  // namespace notavo
