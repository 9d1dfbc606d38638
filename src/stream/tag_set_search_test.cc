#include "stream/tag_set_search.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <utility>

#include "support/vector_widths.h"

namespace notavo {
namespace {

// A text of fewer than `longest` bytes drawn from `alphabet`, and a place in
// it to search from.
struct Drawn {
  std::string text;
  std::size_t from;
};
Drawn drawText(std::mt19937& random, std::string_view alphabet, unsigned longest) {
  std::string text(random() % longest, ' ');
  for (char& c : text) c = alphabet[random() % alphabet.size()];
  const std::size_t from = text.empty() ? 0 : random() % text.size();
  return Drawn{std::move(text), from};
}

TEST(TagSetSearch, AnySetOfSecondBytesAgreesWithAByteByByteSearch) {
  std::mt19937 random(11);
  // Bytes of the sets, and bytes that share their low four bits with them
  // ('1', 'q', 'x', NUL, bytes from 0x80 up).
  const std::string alphabet = std::string("<<<pmahns/!?xq1\n\x80\xe1") + '\0';
  // Sets as the full mode and its handlers ask for them, the longest ones
  // included: told by one lookup (no byte, or one, left over) or by the two
  // tables.
  for (const std::string_view seconds :
       {"!?pmahn", "!?pmahns", "!?pmahns/", "!?pmahnsdc/", "/", "!a", "!?", "rbnsf", "ks"}) {
    for (int round = 0; round < 3000; ++round) {
      const auto [text, from] = drawText(random, alphabet, 200);
      std::size_t expected = std::string_view::npos;
      for (std::size_t i = from; i < text.size(); ++i) {
        if (text[i] == '<' &&
            (i + 1 == text.size() || seconds.find(text[i + 1]) != std::string_view::npos)) {
          expected = i;
          break;
        }
      }
      const TagSet set(seconds);
      ASSERT_EQ(findTagStartingWith(text, from, set), expected) << seconds << ": " << text;
      for (const VectorWidth width : widthsHere()) {
        ASSERT_EQ(findTagStartingWithUsing(width, text, from, set), expected)
            << static_cast<int>(width) << ", " << seconds << ": " << text;
      }
    }
  }
}

TEST(TagSetSearch, EndTagsAndMarkupAgreeWithAByteByByteSearch) {
  std::mt19937 random(13);
  const std::string alphabet = "<<</!?aahx \n";
  for (int round = 0; round < 5000; ++round) {
    const auto [text, from] = drawText(random, alphabet, 120);
    std::size_t expected = std::string_view::npos;
    for (std::size_t i = from; i < text.size() && expected == std::string_view::npos; ++i) {
      if (text[i] != '<') continue;
      const std::string_view rest = std::string_view(text).substr(i + 1);
      // A '<' or "</" at the end, markup, or "</a".
      if (rest.empty() || rest[0] == '!' || rest[0] == '?' || rest == "/" ||
          rest.starts_with("/a")) {
        expected = i;
      }
    }
    ASSERT_EQ(findEndTagOrMarkup(text, from, 'a'), expected) << from << ": " << text;
    for (const VectorWidth width : widthsHere()) {
      ASSERT_EQ(findEndTagOrMarkupUsing(width, text, from, 'a'), expected)
          << static_cast<int>(width) << ", " << from << ": " << text;
    }
  }
}

TEST(TagSetSearch, TagsByNameAgreeWithAByteByByteSearch) {
  std::mt19937 random(17);
  const std::string alphabet = "<<<keyykind-\n";
  for (const std::string_view name : {"key", "k", "kind"}) {
    for (int round = 0; round < 5000; ++round) {
      const auto [text, from] = drawText(random, alphabet, 120);
      std::size_t expected = std::string_view::npos;
      for (std::size_t i = from; i < text.size() && expected == std::string_view::npos; ++i) {
        if (text[i] == '<' && std::string_view(text).substr(i + 1).starts_with(name)) expected = i;
      }
      ASSERT_EQ(findTagNamed(text, from, name), expected) << name << ": " << text;
      for (const VectorWidth width : widthsHere()) {
        ASSERT_EQ(findTagNamedUsing(width, text, from, name), expected)
            << static_cast<int>(width) << ", " << name << ": " << text;
      }
    }
  }
}

TEST(TagSetSearch, FindsStartTagsByTheirWholeName) {
  EXPECT_EQ(findStartTag("<kind>major</kind><key><fifths>", 0, "key"), 18u);
  EXPECT_EQ(findStartTag("<key-step>C</key-step><key number=\"2\">", 0, "key"), 22u);
  EXPECT_EQ(findStartTag("<key/>", 0, "key"), 0u);
  EXPECT_EQ(findStartTag("<key>", 1, "key"), std::string_view::npos);
  EXPECT_EQ(findStartTag("</attributes><attributes>", 0, "attributes"), 13u);
  // The byte behind the name has not come yet.
  EXPECT_EQ(findStartTag("<note/><key", 0, "key"), std::string_view::npos);
}

}  // namespace
}  // namespace notavo
