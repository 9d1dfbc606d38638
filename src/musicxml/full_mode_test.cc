// A musician's transposition, element by element: small scores in, the exact
// bytes out, each also fed to the scanner in pieces cut everywhere.

#include <gtest/gtest.h>

#include <string>

#include "musicxml/messages.h"
#include "support/score_fixtures.h"

namespace notavo {
namespace {

// Each case is one key and one note, and the whole output must match byte for byte. A semitone is
// seven fifths, less twelve where that gives too many signs: 0 by 1 gives 7, written as -5, and 3
// by 2 gives 17, written as 5. Six sharps and six flats sound alike: C major takes the sharps
// going up and the flats going down, while B flat major up 8 stays with flats.
TEST(FullMode, ChoosesEachPartsKeyAndSpellsItsNotesInIt) {
  struct Case {
    // Fifths below zero count flats, and an amount below zero moves down; the amount is in
    // semitones.
    int fifths, amount;
    std::string from;  // step, alter, octave
    int newFifths;
    std::string to;
  };
  for (const Case& c : {
           // From no signs to five flats the interval is one letter and one semitone, whatever the
           // note's own alter. So C becomes D flat, never C sharp, and E flat becomes F flat
           // although it sounds as E.
           Case{0, 1, pitch("C", "", 4), -5, pitch("D", "-1", 4)},
           Case{0, 6, pitch("C", "", 4), 6, pitch("F", "1", 4)},
           Case{0, -6, pitch("C", "", 4), -6, pitch("G", "-1", 3)},
           Case{3, 2, pitch("G", "1", 4), 5, pitch("A", "1", 4)},
           Case{-2, 8, pitch("B", "-1", 3), -6, pitch("G", "-1", 4)},
           Case{6, 12, pitch("F", "1", 4), 6, pitch("F", "1", 5)},
           Case{0, 1, pitch("E", "-1", 4), -5, pitch("F", "-1", 4)},  // a minor second up
           Case{0, 1, pitch("F", "2", 4), -5, pitch("G", "1", 4)},
           Case{0, 1, pitch("C", "0.5", 4), -5, pitch("D", "-0.5", 4)},  // a quarter tone
       }) {
    // The key stands before the note because the interval the note moves by comes from the part's
    // keys.
    const std::string score = part(keyOf(c.fifths) + "<note>" + c.from + "</note>");
    EXPECT_EQ(outputOf(score, full(c.amount)),
              part(keyOf(c.newFifths) + "<note>" + c.to + "</note>"))
        << c.fifths << " by " << c.amount << ": " << c.from;
  }
  // A new tonic a semitone up on the same letter, its seven sharps kept as
  // asked: F double sharp would take a third sharp, so it goes on to G sharp.
  EXPECT_EQ(outputOf(part(keyOf(0) + note("F", "2", 4)), toTonic("C#")),
            part(keyOf(7) + note("G", "1", 4)));
}

TEST(FullMode, TraceShowsTheNewNameAsWritten) {
  const Transposed t = transpose(
      part(keyOf(0) + note("E", "-1", 4) + note("F", "1", 4) + note("B", "", 4)), full(1));
  // The number in brackets belongs to the written pitch, not the moved one: E flat in octave 4 is
  // 4 * 12 + 3 = 51, F sharp 54, B 59. B also shows the octave rising with the new name, from 4 to
  // 5.
  EXPECT_EQ(t.console,
            "----- measure 1 ------\n(51) 4 E- - 4 F-\n(54) 4 F+ - 4 G \n(59) 4 B  - 5 C \n");
}

// XML allows blanks, tabs and line ends between the name of an end tag and its '>'. A search for
// the bare "</harmony>" would run past these closes and hold the notes behind them too.
TEST(FullMode, HeldElementsEndWhereXmlSaysEvenWithBlanksBeforeTheirClose) {
  const std::string harmony = "<harmony><root><root-step>C</root-step></root></harmony >";
  const std::string score =
      part(keyOf(0) + harmony + note("E", "", 4, "<accidental>natural</accidental >") +
           "<harmony\n  print-frame=\"no\"><root><root-step>F</root-step></root></harmony\n>" +
           note("G", "", 4,
                "<notations ><ornaments><trill-mark/><accidental-mark>sharp"
                "</accidental-mark></ornaments></notations\t>"));
  // Two semitones up from no signs gives two sharps, so E becomes F sharp and its natural sign
  // turns into a sharp. The odd blanks inside the end tags come out untouched, since only the
  // contents are edited.
  std::string expected =
      part(keyOf(2) + "<harmony><root><root-step>D</root-step></root></harmony >" +
           note("F", "1", 4, "<accidental>sharp</accidental >") +
           "<harmony\n  print-frame=\"no\"><root><root-step>G</root-step></root></harmony\n>" +
           note("A", "", 4,
                "<notations ><ornaments><trill-mark/><accidental-mark>sharp"
                "</accidental-mark></ornaments></notations\t>"));
  EXPECT_EQ(outputOf(score, full(2)), expected);
}

TEST(FullMode, KeepsTheLayoutOfAPitchWrittenOneTagALine) {
  // The <pitch> line keeps its own indentation; a new alter is a line of its
  // own, indented like the step.
  const std::string score =
      "<part id=\"P1\">\n  <attributes>\n    <key>\n      <fifths>0</fifths>\n    </key>\n"
      "  </attributes>\n  <note>\n      <pitch>\n\t  <step>C</step>\n\t  <octave>4</octave>\n"
      "      </pitch>\n  </note>\n</part>\n";
  // C becomes D flat, so an alter is needed where the score had none. MusicXML orders step, alter,
  // octave, which leaves one place for the new line.
  const std::string expected =
      "<part id=\"P1\">\n  <attributes>\n    <key>\n      <fifths>-5</fifths>\n    </key>\n"
      "  </attributes>\n  <note>\n      <pitch>\n\t  <step>D</step>\n\t  <alter>-1</alter>\n"
      "\t  <octave>4</octave>\n      </pitch>\n  </note>\n</part>\n";
  EXPECT_EQ(outputOf(score, full(1)), expected);
}

TEST(FullMode, APitchWrittenAsExportersWriteItKeepsItsAccidentalInStep) {
  // One tag a line, the "<pitch>" line indented by eight spaces.
  const auto score = [](std::string_view key, std::string_view first, std::string_view sign,
                        std::string_view second) {
    // The pitch lines are passed in with their own indentation and line ends, so a case decides
    // whether an alter line exists. Input and expected output share this frame, so whatever the
    // case doesn't name must come through unchanged.
    return "<part id=\"P1\">\n  <attributes><key><fifths>" + std::string(key) +
           "</fifths></key></attributes>\n      <note>\n        <pitch>\n" + std::string(first) +
           "        </pitch>\n        <accidental>" + std::string(sign) +
           "</accidental>\n      </note>\n      <note>\n        <pitch>\n" + std::string(second) +
           "        </pitch>\n      </note>\n</part>\n";
  };
  // C sharp moves to a plain D: the alter goes together with its whole line, leaving no blank one,
  // and the printed sharp becomes a natural. The second note has neither alter nor accidental and
  // gains neither.
  EXPECT_EQ(outputOf(score("0",
                           "          <step>C</step>\n          <alter>1</alter>\n"
                           "          <octave>4</octave>\n",
                           "sharp", "          <step>E</step>\n          <octave>4</octave>\n"),
                     full(1)),
            score("-5", "          <step>D</step>\n          <octave>4</octave>\n", "natural",
                  "          <step>F</step>\n          <octave>4</octave>\n"));
}

TEST(FullMode, WhatCannotBeReadIsRefusedWithItsReason) {
  struct Case {
    std::string body;
    std::string_view reason;
  };
  for (const Case& c : {
           // Each body has one unreadable value in otherwise well-formed markup. In the second,
           // the fifths can be read and the cancel alone causes the refusal, with the same reason;
           // a lower-case chord step is refused as well.
           Case{"<attributes><key><fifths>x</fifths></key></attributes>", messages::kBadFifths},
           Case{"<attributes><key><cancel>+</cancel><fifths>1</fifths></key></attributes>",
                messages::kBadFifths},
           Case{
               "<attributes><key><key-step>H</key-step><key-alter>1</key-alter></key></attributes>",
               messages::kBadKeyStep},
           Case{
               "<attributes><key><key-step>B</key-step><key-alter>b</key-alter></key></attributes>",
               messages::kBadKeyAlter},
           Case{"<harmony><root><root-step>c</root-step></root></harmony>",
                messages::kBadChordStep},
           Case{
               "<harmony><bass><bass-step>C</bass-step><bass-alter>#</bass-alter></bass></harmony>",
               messages::kBadChordAlter},
           Case{note("C", "", 4, "<notations><technical><fret>one</fret></technical></notations>"),
                messages::kBadFret},
       }) {
    const Transposed t = transpose(part(keyOf(0) + c.body), full(2));
    // The failure is read on the next line, so a body that passes must end the test here.
    ASSERT_TRUE(t.failure) << c.body;
    EXPECT_EQ(t.failure->reason, c.reason) << c.body;
  }
}

TEST(FullMode, ElementsLongerThanTheyCanBeAreRefused) {
  // An element held whole, and a note that waits for its staff, are held
  // for at most 64 KiB.
  const std::string filler(70 * 1024, ' ');
  // The element does close, and blanks are harmless in it, so its length is the one thing to
  // refuse: 70 KiB against the limit of 64.
  const Transposed attributes = transpose(part("<attributes>" + filler + "</attributes>"), full(2));
  ASSERT_TRUE(attributes.failure);
  EXPECT_EQ(attributes.failure->reason, messages::kElementTooLong);

  // The staves need keys that move by different intervals. If both moved alike, the note would not
  // wait for its staff and this limit would not be reached.
  const std::string staves =
      "<attributes><staves>2</staves><key number=\"1\"><fifths>0</fifths></key>"
      "<key number=\"2\"><fifths>6</fifths></key></attributes>";
  // The filler stands before the staff, so the limit is passed while the note's staff is still
  // unknown.
  const Transposed waiting =
      transpose(part(staves + note("F", "1", 4, filler + "<staff>2</staff>")), full(2));
  ASSERT_TRUE(waiting.failure);
  EXPECT_EQ(waiting.failure->reason, messages::kNoteTooLong);
}

TEST(FullMode, ElementsThatNeverCloseAreRefused) {
  // The score ends with the harmony still held, so its handler never gets a whole element to read.
  const Transposed open = transpose(part(keyOf(0)) + "<harmony><root>", full(2));
  ASSERT_TRUE(open.failure);
  EXPECT_EQ(open.failure->reason, messages::kEndsInsideElement);
  // An element that closes but holds a bad value keeps its own reason, even behind attributes that
  // were read well.
  const Transposed bad =
      transpose(part(keyOf(0) + "<attributes><key><fifths>x</fifths></key></attributes>"), full(2));
  ASSERT_TRUE(bad.failure);
  EXPECT_EQ(bad.failure->reason, messages::kBadFifths);
}

}  // namespace
}  // namespace notavo
