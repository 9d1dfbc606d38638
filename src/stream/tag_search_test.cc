#include "stream/tag_search.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "support/vector_widths.h"

namespace notavo {
namespace {

TEST(TagSearch, FindsOnlyTheTagsThatMatter) {
  struct Case {
    std::string_view text;
    std::size_t from, at;
  };
  const Case cases[] = {
      {"", 0, std::string_view::npos},
      {"<note>\n<duration>1</duration>\n", 0, std::string_view::npos},
      {"<note>\n  <pitch>\n", 0, 9},
      {"</pitch>\n<measure number=\"2\">", 0, 9},
      {"\n\n<!-- c -->", 0, 2},
      {"<?xml version=\"1.0\"?>", 0, 0},
      {"<?xml version=\"1.0\"?>", 1, std::string_view::npos},
      {"text ends in <", 0, 13},  // its next byte is not known yet
      {"a long line of plain text, far past thirty-two bytes\n<type>whole</type>\n  <pitch>", 0,
       74},
      {"0123456789abcde<pitch>", 0, 15},  // a '<' in the last byte of a block of sixteen
      {"0123456789abcdef0123456789abcde<m", 0, 31},
      {"0123456789abcdef0123456789abcdef<m", 3, 32},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tagOfInterestSearch(Measures::kStop)(c.text, c.from), c.at) << c.text;
  }
}

TEST(TagSearch, PassesMeasuresWhereAskedTo) {
  struct Case {
    std::string_view text;
    std::size_t at;
  };
  const Case cases[] = {
      {"</pitch>\n<measure number=\"2\">\n<note>\n  <pitch>", 39},
      {"<measure number=\"2\">", std::string_view::npos},
      {"<measure number=\"2\"><!-- c -->", 20},
      {"0123456789abcdef0123456789abcde<m", std::string_view::npos},
      {"0123456789abcdef0123456789abcdef<", 32},  // its next byte is not known yet
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tagOfInterestSearch(Measures::kPass)(c.text, 0), c.at) << c.text;
  }
}

TEST(TagSearch, FindsWhereATagStops) {
  struct Case {
    std::string_view text;
    std::size_t from, stop;
  };
  const Case cases[] = {
      {"=\"12\" width=\"120\">", 0, 17},
      {" number=\"3\"<note>", 1, 11},                // cut short by a '<'
      {" number=\"3\"\n>", 0, 11},                   // or a line feed
      {"0123456789abcdef0123456789abcdef>", 3, 32},  // past a block of sixteen
      {"=\"12\" width=\"120\"", 2, 17},              // no end: the text's
      {"", 0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(findTagStop(c.text, c.from), c.stop) << c.text;
}

TEST(TagSearch, EveryWidthTellsEveryByteThatMayFollowALessThanSign) {
  for (const Measures measures : {Measures::kStop, Measures::kPass}) {
    for (int byte = 0; byte < 256; ++byte) {
      const char next = static_cast<char>(byte);
      const bool wanted =
          next == '!' || next == '?' || next == 'p' || (next == 'm' && measures == Measures::kStop);
      // At every place in a block of the widest vectors.
      for (std::size_t before = 0; before < 40; before += 13) {
        std::string text(before, 'x');
        text += '<';
        text += next;
        text += std::string(40, 'x');
        for (const VectorWidth width : widthsHere()) {
          ASSERT_EQ(findTagOfInterestUsing(width, text, 0, measures),
                    wanted ? before : std::string_view::npos)
              << static_cast<int>(width) << ": byte " << byte << " at " << before;
        }
      }
    }
  }
}

TEST(TagSearch, EveryWidthAgreesWithAByteByByteSearch) {
  std::mt19937 random(7);
  // Besides the bytes that matter, bytes that share their low or high half
  // with them, and bytes from 0x80 up.
  using namespace std::string_view_literals;
  const std::string_view alphabet = "<<<pm!?\nx/\r-=]}1Aa0@P`qO\x80\xEF\xF0\xFD\0"sv;
  for (int round = 0; round < 5000; ++round) {
    // Mostly plain bytes, so that whole blocks hold no tag.
    std::string text(random() % 300, 'x');
    const std::size_t density = 1 + random() % 40;
    for (char& c : text) {
      if (random() % density == 0) c = alphabet[random() % alphabet.size()];
    }
    const std::size_t from = text.empty() ? 0 : random() % text.size();
    const Measures measures = round % 2 == 0 ? Measures::kStop : Measures::kPass;
    const std::string_view seconds = measures == Measures::kStop ? "!?pm" : "!?p";
    std::size_t expected = std::string_view::npos;
    for (std::size_t i = from; i < text.size(); ++i) {
      if (text[i] == '<' &&
          (i + 1 == text.size() || seconds.find(text[i + 1]) != std::string_view::npos)) {
        expected = i;
        break;
      }
    }
    for (const VectorWidth width : widthsHere()) {
      ASSERT_EQ(findTagOfInterestUsing(width, text, from, measures), expected)
          << static_cast<int>(width) << ": " << text;
    }
  }
}

TEST(TagSearch, CountsEveryKindOfLineEndHoweverTheTextIsCut) {
  const std::string text = "a\nb\r\nc\rd\r\r\n\ne\r";
  for (std::size_t cut = 0; cut <= text.size(); ++cut) {
    LineEndCounter counter;
    counter.add(std::string_view(text).substr(0, cut));
    counter.add(std::string_view(text).substr(cut));
    EXPECT_EQ(counter.count(), 7u) << cut;
  }
  LineEndCounter counter;
  counter.add("a\r");
  EXPECT_EQ(counter.countBefore('\n'), 0u);  // CR LF is one line end, not yet complete
  EXPECT_EQ(counter.countBefore('b'), 1u);
}

}  // namespace
}  // namespace notavo
