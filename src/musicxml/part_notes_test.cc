#include "musicxml/part_notes.h"

#include <gtest/gtest.h>

#include <string>

#include "music/pitch_range.h"

namespace notavo {
namespace {

// What was measured of each part, as one text: "P1 7 C4-G5 Bb3-F5 2".
std::string measured(const ScoreNotes& notes) {
  const SignTexts signs{"#", "b"};
  std::string text;
  for (const PartNotes& part : notes.parts) {
    text += part.id + " " + std::to_string(part.notes);
    for (const auto& span : {part.written, part.sounding}) {
      text += span ? " " + pitchName(span->lowest, signs) + "-" + pitchName(span->highest, signs)
                   : " -";
    }
    text += part.fifths ? " " + std::to_string(*part.fifths) : " none";
    text += "\n";
  }
  return text;
}

std::string measuredInPieces(const std::string& score, std::size_t size) {
  PartNotesFinder finder;
  for (std::size_t at = 0; at < score.size(); at += size) finder.feed(score.substr(at, size));
  return measured(finder.notes());
}

TEST(PartNotes, MeasuresEachPartAtSoundingPitchHoweverTheScoreArrives) {
  const std::string score =
      "<score-partwise><part-list><score-part id=\"P1\"><part-name>Clarinet</part-name>"
      "</score-part><score-part id=\"P2\"><part-name>Piano</part-name></score-part></part-list>\n"
      "<part id=\"P1\"><measure number=\"1\"><attributes><key><fifths>2</fifths></key>"
      "<transpose><diatonic>-1</diatonic><chromatic>-2</chromatic></transpose></attributes>\n"
      // A grace note counts, a cue note does not; a comment is passed over.
      "<note><grace/><pitch><step>E</step><octave>4</octave></pitch></note>\n"
      "<note><cue/><pitch><step>C</step><octave>2</octave></pitch></note>\n"
      "<!-- <note><pitch><step>C</step><octave>1</octave></pitch></note> -->\n"
      "<note>\n  <pitch>\n    <step>G</step>\n    <alter>-1</alter>\n    <octave>5</octave>\n"
      "  </pitch>\n  <duration>1</duration>\n</note>\n"
      "<note><rest/></note></measure></part>\n"
      // The second staff written an octave up: its notes sound an octave
      // below.
      "<part id=\"P2\"><measure number=\"1\"><attributes><transpose number=\"2\"><chromatic>0"
      "</chromatic><octave-change>-1</octave-change></transpose></attributes>\n"
      "<note><pitch><step>C</step><octave>4</octave></pitch><staff>2</staff></note>\n"
      "<note><pitch><step>D</step><octave>4</octave></pitch><staff>1</staff></note>\n"
      "<note><unpitched><display-step>C</display-step></unpitched></note>\n"
      "</measure></part></score-partwise>\n";
  const std::string expected = "P1 2 E4-Gb5 D4-Fb5 2\nP2 2 C4-D4 C3-D4 none\n";
  PartNotesFinder whole;
  whole.feed(score);
  EXPECT_EQ(measured(whole.notes()), expected);
  ASSERT_EQ(whole.notes().listed.size(), 2u);
  EXPECT_EQ(whole.notes().listed[1].name, "Piano");
  for (std::size_t size = 1; size <= 9; ++size) {
    EXPECT_EQ(measuredInPieces(score, size), expected) << size;
  }
}

TEST(PartNotes, AStrayTagBehindAComment) {
  // Past the comment (or a declaration) the next tag is no tag of interest,
  // even one whose quote never closes: the part behind it is found whether
  // the score is cut there or not.
  for (const std::string stray : {"<!-- c --><o\x02", "<!><'"}) {
    const std::string score = "<note><pitch><step>C</step></pitch></note>" + stray +
                              "<part id=\"P1\">"
                              "<note><pitch><step>A</step><octave>4</octave></pitch></note></part>";
    PartNotesFinder whole;
    whole.feed(score);
    const std::string expected = measured(whole.notes());
    EXPECT_EQ(expected, "P1 1 A4-A4 A4-A4 none\n") << stray;
    for (std::size_t size = 1; size <= 9; ++size) {
      EXPECT_EQ(measuredInPieces(score, size), expected) << stray << " " << size;
    }
  }
}

}  // namespace
}  // namespace notavo
