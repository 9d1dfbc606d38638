#include "musicxml/tidy_pitch.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace notavo {
namespace {

// The pitch element in `text`, read from its "<pitch>".
std::optional<TidyPitch> read(std::string_view text) {
  return readTidyPitch(text, text.find("<pitch>"));
}

TEST(TidyPitch, ReadsTheLinesExportersWrite) {
  const std::string lf =
      "<note>\n        <pitch>\n          <step>C</step>\n          <octave>4</octave>\n"
      "        </pitch>\n";
  const std::optional<TidyPitch> plain = read(lf);
  ASSERT_TRUE(plain);
  EXPECT_EQ(lf[plain->letter], 'C');
  EXPECT_EQ(lf[plain->digit], '4');
  EXPECT_FALSE(plain->hasAlter);
  EXPECT_FALSE(plain->crlf);
  EXPECT_EQ(lf.substr(plain->indentStart, 10), std::string(10, ' '));
  EXPECT_EQ(lf.substr(plain->afterStep, 18), "          <octave>");
  EXPECT_EQ(plain->end, lf.size() - 1);  // the last line end is not its own

  const std::string crlf =
      "\r\n        <pitch>\r\n    <step>B</step>\r\n    <alter>-1</alter>\r\n"
      "    <octave>3</octave>\r\n  </pitch>";
  const std::optional<TidyPitch> flat = read(crlf);
  ASSERT_TRUE(flat);
  EXPECT_TRUE(flat->crlf);
  EXPECT_TRUE(flat->hasAlter);
  EXPECT_EQ(crlf.substr(flat->alterStart, flat->alterEnd - flat->alterStart), "-1");
  EXPECT_EQ(crlf.substr(flat->afterStep, flat->alterLineEnd - flat->afterStep),
            "    <alter>-1</alter>\r\n");
  EXPECT_EQ(crlf[flat->digit], '3');
  EXPECT_EQ(flat->end, crlf.size());
  EXPECT_TRUE(plain->eightSpaces);
  EXPECT_TRUE(flat->eightSpaces);
}

TEST(TidyPitch, ReadsAnyIndentation) {
  // Tabs, sixteen spaces, seven, none, a mix: the same for every line of
  // the element; only eight spaces before "<pitch>" are plain mode's own.
  for (const auto& [pitchIndent, indent] : std::vector<std::pair<std::string, std::string>>{
           {"\t\t\t", "\t\t\t\t"},
           {std::string(16, ' '), std::string(20, ' ')},
           {std::string(7, ' '), "  "},
           {"", ""},
           {" \t", "\t "},
       }) {
    const std::string text = "<note>\n" + pitchIndent + "<pitch>\n" + indent + "<step>C</step>\n" +
                             indent + "<alter>1</alter>\n" + indent + "<octave>4</octave>\n" +
                             pitchIndent + "</pitch>";
    const std::optional<TidyPitch> pitch = read(text);
    ASSERT_TRUE(pitch) << text;
    EXPECT_EQ(pitch->pitchIndent, pitchIndent.size());
    EXPECT_FALSE(pitch->eightSpaces);
    EXPECT_EQ(text[pitch->digit], '4');
    EXPECT_EQ(pitch->end, text.size());
  }
}

TEST(TidyPitch, LeavesAnyOtherLayoutToBeReadATagAtATime) {
  const std::string_view others[] = {
      // Something else before "<pitch>" on its line, or no line end before it.
      "\n  x <pitch>\n  <step>C</step>\n  <octave>4</octave>\n</pitch>",
      "  <pitch>\n  <step>C</step>\n  <octave>4</octave>\n</pitch>",
      // Lines indented unlike the step's, by as many blanks too.
      "\n        <pitch>\n \t<step>C</step>\n\t <octave>4</octave>\n</pitch>",
      "\n        <pitch>\n  <step>C</step>\n   <octave>4</octave>\n</pitch>",
      "\n        <pitch>\n  <step>C</step>\n  <alter>1</alter>\n <octave>4</octave>\n</pitch>",
      // Line ends that change, or two tags on a line.
      "\n        <pitch>\n  <step>C</step>\r\n  <octave>4</octave>\n</pitch>",
      "\n        <pitch>\n  <step>C</step><octave>4</octave>\n</pitch>",
      // Content that is not one letter, a short alter and one digit.
      "\n        <pitch>\n  <step> C</step>\n  <octave>4</octave>\n</pitch>",
      "\n        <pitch>\n  <step>C</step>\n  <alter> 1</alter>\n  <octave>4</octave>\n</pitch>",
      "\n        <pitch>\n  <step>C</step>\n  <alter></alter>\n  <octave>4</octave>\n</pitch>",
      "\n        <pitch>\n  <step>C</step>\n  <octave>10</octave>\n</pitch>",
      // Something else before the end tag, or no end tag yet.
      "\n        <pitch>\n  <step>C</step>\n  <octave>4</octave>\n  <!-- -->\n</pitch>",
      "\n        <pitch>\n  <step>C</step>\n  <octave>4</octave>\n</pitc",
      "\n        <pitch>\n  <step>C</step>\n  <octave>4</octave>",
      "\n        <pitch>\n  <step>C</step>\n  <alter>1</alter>\n  <octave>4</oct",
      "\n        <pitch>\n  <step>C</step>\n  <alter>1</al",
      "\n        <pitch>\n  <step>C</st",
  };
  for (const std::string_view text : others) EXPECT_FALSE(read(text)) << text;
}

}  // namespace
}  // namespace notavo

namespace notavo {
namespace {

TEST(TidyPitch, ReadsACompactElementAndNothingElse) {
  const std::string flat = "<note><pitch><step>B</step><alter>-1</alter><octave>3</octave></pitch>";
  const std::optional<CompactPitch> pitch = readCompactPitch(flat, flat.find("<pitch>"));
  ASSERT_TRUE(pitch);
  EXPECT_EQ(flat[pitch->letter], 'B');
  EXPECT_EQ(flat.substr(pitch->alterStart, pitch->alterEnd - pitch->alterStart), "-1");
  EXPECT_EQ(flat.substr(pitch->afterStep, pitch->alterElementEnd - pitch->afterStep),
            "<alter>-1</alter>");
  EXPECT_EQ(flat[pitch->digit], '3');
  EXPECT_EQ(pitch->end, flat.size());
  // Blanks between the tags, as a score on one line has them.
  const std::string spaced =
      "<pitch> <step>B</step>\t<alter>-1</alter> <octave>3</octave> </pitch>";
  const std::optional<CompactPitch> onOneLine = readCompactPitch(spaced, 0);
  ASSERT_TRUE(onOneLine);
  EXPECT_EQ(spaced.substr(onOneLine->alterElementStart,
                          onOneLine->alterElementEnd - onOneLine->alterElementStart),
            "<alter>-1</alter>");
  EXPECT_EQ(spaced[onOneLine->digit], '3');
  EXPECT_EQ(onOneLine->end, spaced.size());
  for (const std::string_view other : {
           "<pitch><step>C</step><octave>10</octave></pitch>",
           "<pitch><step>C</step>\n<octave>4</octave></pitch>",
           "<pitch><step>C</step><alter></alter><octave>4</octave></pitch>",
           "<pitch><step>C</step><octave>4</octave></pitc",
           "<pitch><step>C",
       }) {
    EXPECT_FALSE(readCompactPitch(other, 0)) << other;
  }
}

}  // namespace
}  // namespace notavo
