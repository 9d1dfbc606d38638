/*
 * Layouts are kept from elements read by readTidyPitch, and what match then returns is held
 * against a fresh reading of the same bytes. The first test changes bytes one at a time for each
 * vector width, so that a match where reading fails or differs is caught. The second covers the
 * replacement of old layouts and the bounds at both ends of the element.
 */
#include "musicxml/tidy_layout.h"

#include <gtest/gtest.h>

#include <string>

#include "support/vector_widths.h"

namespace notavo {
namespace {

// From the line end before "<pitch>" to past "</pitch>" this is 87 bytes, compared in chunks at 0,
// 32 and 55. The digit, at 60, lies in two of them and must be skipped in both.
constexpr std::string_view kLf =
    "<note>\n        <pitch>\n          <step>C</step>\n          <octave>4</octave>\n"
    "        </pitch>\n        <duration>1</duration>\n      </note>\n";
constexpr std::string_view kCrLf =
    "<note>\r\n        <pitch>\r\n    <step>B</step>\r\n    <alter>-1</alter>\r\n"
    "    <octave>3</octave>\r\n  </pitch>\r\n        <duration>1</duration>\r\n      </note>\r\n";

void expectSame(const TidyPitch& a, const TidyPitch& b, const std::string& what) {
  EXPECT_EQ(a.indentStart, b.indentStart) << what;
  EXPECT_EQ(a.letter, b.letter) << what;
  EXPECT_EQ(a.afterStep, b.afterStep) << what;
  EXPECT_EQ(a.crlf, b.crlf) << what;
  EXPECT_EQ(a.hasAlter, b.hasAlter) << what;
  // Without an alter line readTidyPitch does not set these three places.
  if (a.hasAlter) {
    EXPECT_EQ(a.alterStart, b.alterStart) << what;
    EXPECT_EQ(a.alterEnd, b.alterEnd) << what;
    EXPECT_EQ(a.alterLineEnd, b.alterLineEnd) << what;
  }
  EXPECT_EQ(a.digit, b.digit) << what;
  EXPECT_EQ(a.end, b.end) << what;
}

// Keeps the layout of the element in `text`.
void keepFrom(TidyLayouts& layouts, std::string_view text) {
  const std::size_t start = text.find("<pitch>");
  const std::optional<TidyPitch> pitch = readTidyPitch(text, start);
  // A failure here leaves this helper, not the test that called it.
  ASSERT_TRUE(pitch);
  layouts.keep(text, start, *pitch);
}

TEST(TidyLayouts, MatchesOnlyWhatReadingWouldFindAndFindsTheSame) {
  for (const VectorWidth width : widthsHere()) {
    for (const std::string_view element : {kLf, kCrLf}) {
      TidyLayouts layouts(width);
      keepFrom(layouts, element);
      // The same element further on, then with every byte changed in turn.
      const std::string before = "<measure number=\"2\">\n  ";
      // The 23 bytes put in front move the start tag, from 15 to 38 for kLf, so a kept place that
      // was not relative to the tag would show.
      const std::string text = before + std::string(element);
      const std::size_t start = text.find("<pitch>");
      // Nine bytes back is the line end before the eight blanks, the first byte a layout compares.
      for (std::size_t at = start - 9; at < text.size(); ++at) {
        for (const char c : std::string_view("CG29 x<\n\t")) {
          std::string changed = text;
          changed[at] = c;
          const std::optional<TidyPitch> read = readTidyPitch(changed, start);
          const KeptLayout* matched = layouts.match(changed, start);
          const std::string what = std::to_string(at) + " as " + std::string(1, c) + " width " +
                                   std::to_string(static_cast<int>(width));
          // A match must agree with reading, but not the other way round: "-2" in place of "-1"
          // still reads as an alter, yet its bytes differ from those kept.
          if (matched) {
            ASSERT_TRUE(read) << what;
            // Kept places count from the start tag, so they are moved to `start` before comparing.
            expectSame(movedTo(matched->pitch, 0, start), *read, what);
          } else if (read) {
            // Read, but not matched: something besides the letter or digit changed.
            EXPECT_TRUE(at != read->letter && at != read->digit) << what;
          }
        }
      }
      // Another letter and octave are matched where they stand.
      std::string other = text;
      const std::optional<TidyPitch> read = readTidyPitch(other, start);
      ASSERT_TRUE(read);
      other[read->letter] = 'G';
      other[read->digit] = '6';
      const KeptLayout* matched = layouts.match(other, start);
      ASSERT_TRUE(matched);
      // `read` was taken before the two bytes changed, but still holds, as one byte replaced one.
      expectSame(movedTo(matched->pitch, 0, start), *read, "another pitch");
    }
  }
}

TEST(TidyLayouts, KeepsTheLastFourAndNeedsTheWholeElement) {
  TidyLayouts layouts;
  // The start tag is at 9 whatever the indentation, and each further space lengthens the element
  // by 2 bytes, from 61 at one space.
  const auto withIndent = [](std::size_t spaces) {
    const std::string indent(spaces, ' ');
    return "\n        <pitch>\n" + indent + "<step>C</step>\n" + indent +
           "<octave>4</octave>\n</pitch>\n";
  };
  for (std::size_t spaces = 1; spaces <= 5; ++spaces) keepFrom(layouts, withIndent(spaces));
  EXPECT_FALSE(layouts.match(withIndent(1), 9));  // let go for the fifth
  for (std::size_t spaces = 2; spaces <= 5; ++spaces) {
    EXPECT_TRUE(layouts.match(withIndent(spaces), 9)) << spaces;
  }
  const std::string whole = withIndent(3);
  // Two bytes of the 65 are gone, so its own layout no longer fits; the 63-byte one for two spaces
  // fits, but its last eight bytes differ.
  EXPECT_FALSE(layouts.match(std::string_view(whole).substr(0, whole.size() - 3), 9));
  // The byte before 8 is a blank, so the search is entered, but each layout needs 9 bytes before
  // the tag.
  EXPECT_FALSE(layouts.match(whole, 8));
}

}  // namespace
}  // namespace notavo
