/*
 * Checks the bytes that reach the output when edits in place, an insertion and replacements are
 * mixed, and that refused edits leave it as it was.
 */
#include "stream/score_output.h"

#include <gtest/gtest.h>

#include <string>

namespace notavo {
namespace {

TEST(ScoreOutput, EditsKeepLengthInPlaceAndSplitTheCopyOtherwise) {
  std::string text = "<step>G</step>\n<octave>4</octave>\n";
  ScoreOutput output;
  OutputBuffer out;
  ElementEdits edits;
  edits.add(6, 1, {"A"});                            // same length: in place
  edits.add(15, 0, {"<alter>", "1", "</alter>\n"});  // an insertion
  ASSERT_TRUE(output.apply(text, edits, out));
  // Byte 23 is the '4'. apply() has written the text up to 15, so this copies the octave's opening
  // tag before the 5.
  ASSERT_TRUE(output.replace(text, 23, 1, {"5"}, out));
  output.release(text, text.size(), out);
  EXPECT_EQ(out.view(), "<step>A</step>\n<alter>1</alter>\n<octave>5</octave>\n");
}

TEST(ScoreOutput, RefusesEditsBehindWhatIsWrittenOrPastTheText) {
  std::string text = "<step>G</step><alter>1</alter>";
  ScoreOutput output;
  OutputBuffer out;
  ASSERT_TRUE(output.replace(text, 14, 16, {}, out));  // the alter goes
  EXPECT_EQ(out.view(), "<step>G</step>");
  // Nothing is written by a refused edit.
  EXPECT_FALSE(output.replace(text, 6, 1, {"A"}, out));
  // The removal above took the written mark to 30, the text's end: here no byte is left to
  // replace, and 31 below lies past the end.
  EXPECT_FALSE(output.replace(text, 30, 1, {}, out));
  EXPECT_FALSE(output.replace(text, 31, 0, {}, out));
  ElementEdits behind;
  behind.add(6, 1, {"AB"});
  EXPECT_FALSE(output.apply(text, behind, out));
  EXPECT_EQ(out.view(), "<step>G</step>");
  output.release(text, text.size(), out);
  EXPECT_EQ(out.view(), "<step>G</step>");
}

}  // namespace
}  // namespace notavo
