// A note's elements in a musician's transposition: accidentals, ornaments' accidental marks, frets
// and strings.

#include "musicxml/note_handlers.h"

#include <gtest/gtest.h>

#include <string>

#include "musicxml/messages.h"
#include "support/score_fixtures.h"

namespace notavo {
namespace {

TEST(NoteHandlers, AccidentalsFollowTheNewAlterAndKeepTheirAttributes) {
  const std::string score =
      part(keyOf(0) +
           note("C", "1", 4,
                "<accidental cautionary=\"yes\" smufl=\"accidentalSharp\">"
                "sharp</accidental>") +
           note("B", "", 4, "<accidental parentheses=\"yes\">natural</accidental>") +
           note("D", "", 4, "<accidental>slash-flat</accidental>"));
  const std::string expected =
      part(keyOf(-5) + note("D", "", 4, "<accidental cautionary=\"yes\">natural</accidental>") +
           note("C", "", 5, "<accidental parentheses=\"yes\">natural</accidental>") +
           note("E", "-1", 4, "<accidental>slash-flat</accidental>"));
  EXPECT_EQ(outputOf(score, full(1)), expected);
}

TEST(NoteHandlers, AnOrnamentsAccidentalMarkFollowsItsAuxiliaryNote) {
  // Up a minor second into D flat: E's upper neighbour F flat becomes G
  // double flat; a mordent's lower neighbour D sharp becomes E natural.
  const auto ornament = [](const std::string& inside) {
    return "<notations><ornaments>" + inside + "</ornaments></notations>";
  };
  const std::string score = part(
      keyOf(0) +
      note("E", "", 4,
           ornament(
               "<trill-mark/><accidental-mark smufl=\"accidentalFlat\">flat</accidental-mark>")) +
      note("E", "", 4, ornament("<mordent/><accidental-mark>sharp</accidental-mark>")) +
      note("E", "", 4,
           ornament("<turn/><accidental-mark placement=\"below\">sharp</accidental-mark>")));
  const std::string expected =
      part(keyOf(-5) +
           note("F", "", 4, ornament("<trill-mark/><accidental-mark>flat-flat</accidental-mark>")) +
           note("F", "", 4, ornament("<mordent/><accidental-mark>natural</accidental-mark>")) +
           note("F", "", 4,
                ornament("<turn/><accidental-mark placement=\"below\">natural</accidental-mark>")));
  EXPECT_EQ(outputOf(score, full(1)), expected);
}

std::string guitarAttributes() {
  std::string tuning;
  const char* strings[] = {"E2", "A2", "D3", "G3", "B3", "E4"};
  for (int line = 1; line <= 6; ++line) {
    tuning += "<staff-tuning line=\"" + std::to_string(line) + "\"><tuning-step>" +
              std::string(1, strings[line - 1][0]) + "</tuning-step><tuning-octave>" +
              std::string(1, strings[line - 1][1]) + "</tuning-octave></staff-tuning>";
  }
  return "<attributes><key><fifths>0</fifths></key><staff-details><staff-lines>6</staff-lines>" +
         tuning + "</staff-details></attributes>";
}

std::string tab(int string, int fret) {
  return "<notations><technical><string>" + std::to_string(string) + "</string><fret>" +
         std::to_string(fret) + "</fret></technical></notations>";
}

TEST(NoteHandlers, FretsMoveAndAFretBelowZeroTakesALowerString) {
  const std::string attributes = guitarAttributes();
  const std::string score =
      part(attributes + note("B", "", 3, tab(2, 3)) + note("A", "", 2, tab(5, 0)));
  std::string expected =
      part(attributes + note("A", "1", 3, tab(2, 2)) + note("G", "1", 2, tab(6, 4)));
  expected.replace(expected.find("<fifths>0"), 9, "<fifths>5");
  EXPECT_EQ(outputOf(score, full(-1)), expected);

  // The lowest open string down a semitone: no string holds it.
  const Transposed t = transpose(part(attributes + note("E", "", 2, tab(6, 0))), full(-1));
  ASSERT_TRUE(t.failure);
  EXPECT_EQ(t.failure->reason, messages::kNoStringForFret);
}

TEST(NoteHandlers, AFretOffATablatureStaffIsAHintThatStaysWhenItCannotMove) {
  // No tuning, or no string: the fret moves while it can, and where it
  // would fall below 0 it stays as written, with one warning for the score.
  const std::string fret0 = "<notations><technical><fret>0</fret></technical></notations>";
  const std::string fret2 = "<notations><technical><fret>2</fret></technical></notations>";
  const std::string score =
      part(keyOf(0) + note("E", "", 4, fret0) + note("G", "", 4, fret2) + note("A", "", 4, fret0));
  const Transposed t = transpose(score, full(-2));
  ASSERT_FALSE(t.failure) << t.failure->reason;
  EXPECT_EQ(t.out,
            part(keyOf(-2) + note("D", "", 4, fret0) +
                 note("F", "", 4, "<notations><technical><fret>0</fret></technical></notations>") +
                 note("G", "", 4, fret0)));
  ASSERT_EQ(t.warnings.size(), 1u);  // the first only
  EXPECT_EQ(t.warnings[0].reason, messages::kFretLeftAsWritten);
  EXPECT_EQ(t.warnings[0].offset, score.find("<fret>0") + 6);
  // On a tablature staff a note without a string is a hint too.
  const std::string attributes = guitarAttributes();
  const Transposed onTab = transpose(part(attributes + note("E", "", 2, fret0)), full(-1));
  EXPECT_FALSE(onTab.failure);
  EXPECT_EQ(onTab.warnings.size(), 1u);
}

}  // namespace
}  // namespace notavo
