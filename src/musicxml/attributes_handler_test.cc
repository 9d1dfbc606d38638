// Key signatures and the transposing instrument in a musician's transposition: keys however
// written, a key of its own on a staff, keys beyond seven, a part's first key.

#include "musicxml/attributes_handler.h"

#include <gtest/gtest.h>

#include <string>

#include "musicxml/messages.h"
#include "support/score_fixtures.h"

namespace notavo {
namespace {

TEST(AttributesHandler, AKeyMovesAlikeHoweverItIsWritten) {
  // Read child by child, or tag by tag where a child is not a key's or holds
  // more than text: the same outcome.
  struct Case {
    std::string written, moved;
  };
  const Case cases[] = {
      {"<key print-object=\"no\">\n  <fifths>0</fifths >\n  <mode>major</mode>\n</key >",
       "<key print-object=\"no\">\n  <fifths>2</fifths >\n  <mode>major</mode>\n</key >"},
      {"<key><fifths>0</fifths><x/></key>", "<key><fifths>2</fifths><x/></key>"},
      {"<key><fifths> 0 </fifths><mode><x/>major</mode></key>",
       "<key><fifths> 2 </fifths><mode><x/>major</mode></key>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(
        outputOf(part("<attributes>" + c.written + "</attributes>" + note("C", "", 4)), full(2)),
        part("<attributes>" + c.moved + "</attributes>" + note("D", "", 4)))
        << c.written;
  }
}

TEST(AttributesHandler, AKeyBeyondSevenFlipsToItsTwinWithItsNotes) {
  // C, then F sharp, then back to C with the sharps cancelled; up a tone.
  const std::string score =
      part(keyOf(0) + note("F", "1", 4)) + "<part id=\"P1\"><measure number=\"2\">" + keyOf(6) +
      note("F", "1", 4, "<accidental>sharp</accidental>") +
      "</measure><measure number=\"3\"><attributes><key><cancel>6</cancel><fifths>0</fifths>"
      "</key></attributes>" +
      note("F", "1", 4) + "</measure></part>\n";
  const std::string expected =
      part(keyOf(2) + note("G", "1", 4)) + "<part id=\"P1\"><measure number=\"2\">" + keyOf(-4) +
      note("A", "-1", 4, "<accidental>flat</accidental>") +
      "</measure><measure number=\"3\"><attributes><key><cancel>-4</cancel><fifths>2</fifths>"
      "</key></attributes>" +
      note("G", "1", 4) + "</measure></part>\n";
  EXPECT_EQ(outputOf(score, full(2)), expected);
}

TEST(AttributesHandler, AStaffWithAKeyOfItsOwn) {
  // The lower staff's key passes seven sharps where the upper one's does
  // not: a note is spelled once its staff is known.
  const std::string attributes =
      "<attributes><staves>2</staves><key number=\"1\"><fifths>0</fifths></key>"
      "<key number=\"2\"><fifths>6</fifths></key></attributes>";
  const std::string score =
      part(attributes + note("F", "1", 4, "<staff>1</staff>") +
           note("F", "1", 4, "<accidental>sharp</accidental><staff>2</staff>") + note("F", "1", 4));
  const std::string expected = part(
      "<attributes><staves>2</staves><key number=\"1\"><fifths>2</fifths></key>"
      "<key number=\"2\"><fifths>-4</fifths></key></attributes>" +
      note("G", "1", 4, "<staff>1</staff>") +
      note("A", "-1", 4, "<accidental>flat</accidental><staff>2</staff>") + note("G", "1", 4));
  const Transposed t = transpose(score, full(2));
  ASSERT_FALSE(t.failure) << t.failure->reason;
  EXPECT_EQ(t.out, expected);
  EXPECT_EQ(t.console,
            "----- measure 1 ------\n(54) 4 F+ - 4 G+\n(54) 4 F+ - 4 A-\n(54) 4 F+ - 4 G+\n");
}

TEST(AttributesHandler, ATransposingInstrumentKeepsItsDistanceFromConcertPitch) {
  // A clarinet in B flat reads a tone above the piano: up a tritone the score
  // goes to concert G flat, where both read well (the clarinet in A flat; in
  // F sharp it would read in G sharp), one interval for both; its
  // <transpose> stays.
  const std::string clarinet =
      "<attributes><key><fifths>2</fifths></key><transpose>"
      "<diatonic>-1</diatonic><chromatic>-2</chromatic></transpose>"
      "</attributes>";
  const std::string score =
      part(keyOf(0) + note("C", "", 4)) + part(clarinet + note("D", "", 4), "P2");
  std::string movedClarinet = clarinet;
  movedClarinet.replace(movedClarinet.find("<fifths>2"), 9, "<fifths>-4");
  EXPECT_EQ(outputOf(score, full(6)),
            part(keyOf(-6) + note("G", "-1", 4)) + part(movedClarinet + note("A", "-1", 4), "P2"));
  // Up a tone: concert D, the clarinet in E.
  movedClarinet.replace(movedClarinet.find("<fifths>-4"), 10, "<fifths>4");
  EXPECT_EQ(outputOf(score, full(2)),
            part(keyOf(2) + note("D", "", 4)) + part(movedClarinet + note("E", "", 4), "P2"));
}

TEST(AttributesHandler, APartsFirstKeyCountsWhereverItStands) {
  // Notes and a backup before the key in its measure are spelled in it: B
  // flat major up a semitone is B major, not C flat.
  const std::string score = part(note("D", "", 4) + "<backup><duration>1</duration></backup>" +
                                 keyOf(-2) + note("B", "-1", 4));
  EXPECT_EQ(outputOf(score, full(1)),
            part(note("D", "1", 4) + "<backup><duration>1</duration></backup>" + keyOf(5) +
                 note("B", "", 4)));
  // A key that lands on seven flats takes its twin, its notes with it: a
  // clarinet in A, written in G flat in a concert E flat score, up a fourth
  // (concert A flat) reads in B major rather than C flat major.
  const auto clarinetInA = [](int fifths) {
    return "<attributes><key><fifths>" + std::to_string(fifths) +
           "</fifths></key><transpose><diatonic>-2</diatonic><chromatic>-3</chromatic>"
           "</transpose></attributes>";
  };
  EXPECT_EQ(outputOf(part(keyOf(-3) + note("E", "-1", 4)) +
                         part(clarinetInA(-6) + note("G", "-1", 4), "P2"),
                     full(5)),
            part(keyOf(-4) + note("A", "-1", 4)) + part(clarinetInA(5) + note("B", "", 4), "P2"));
}

TEST(AttributesHandler, AKeyOfSevenAtConcertPitchStaysOnTheConcertKeysSide) {
  // Partial signatures: the cantus in A minor without signs, the lower
  // voice with one flat. To E flat minor: the lower voice in seven flats,
  // spelling its pitches as the cantus does, not in five sharps.
  const auto minor = [](int fifths) {
    return "<attributes><key><fifths>" + std::to_string(fifths) +
           "</fifths><mode>minor</mode></key></attributes>";
  };
  const std::string score = part(minor(0) + note("A", "", 4)) +
                            part(minor(-1) + note("B", "-1", 3) + note("A", "", 3), "P2");
  EXPECT_EQ(outputOf(score, toTonic("Eb")),
            part(minor(-6) + note("E", "-1", 5)) +
                part(minor(-7) + note("F", "-1", 4) + note("E", "-1", 4), "P2"));
  // Down a semitone, C major goes to B major: a voice in D major lands on
  // C sharp major, seven sharps beside the concert key's five, and stays.
  const std::string sharps =
      part(keyOf(0) + note("C", "", 4)) + part(keyOf(2) + note("F", "1", 4), "P2");
  EXPECT_EQ(outputOf(sharps, full(-1)),
            part(keyOf(5) + note("B", "", 3)) + part(keyOf(7) + note("E", "1", 4), "P2"));
  // Where the concert key has none, seven takes its twin: G major with a
  // voice in G flat, down a fifth to C: that voice in B major, not C flat.
  const std::string flats =
      part(keyOf(1) + note("G", "", 4)) + part(keyOf(-6) + note("G", "-1", 4), "P2");
  EXPECT_EQ(outputOf(flats, full(-7)),
            part(keyOf(0) + note("C", "", 4)) + part(keyOf(5) + note("B", "", 3), "P2"));
}

TEST(AttributesHandler, APartWithoutAKeySignatureGetsNone) {
  const std::string horn =
      "<transpose><diatonic>-4</diatonic><chromatic>-7</chromatic></transpose>";
  const std::string clarinet =
      "<transpose><diatonic>-1</diatonic><chromatic>-2</chromatic></transpose>";
  const auto keyAnd = [](int fifths, const std::string& transpose) {
    return "<attributes><key><fifths>" + std::to_string(fifths) + "</fifths></key>" + transpose +
           "</attributes>";
  };
  // A horn in F written without signature in a concert E flat score: up a
  // tone, the flute goes to F and the horn keeps none, its notes taking
  // accidentals.
  const std::string band = part(keyOf(-3) + note("E", "-1", 5)) +
                           part(keyAnd(0, horn) + note("B", "-1", 4) + note("E", "", 4), "P2");
  EXPECT_EQ(outputOf(band, full(2)),
            part(keyOf(-1) + note("F", "", 5)) +
                part(keyAnd(0, horn) + note("C", "", 5) + note("F", "1", 4), "P2"));
  // A score in open key, clarinet and horn first: every part keeps 0
  // fifths, the flute too, and the concert key is C.
  const std::string open = part(keyAnd(0, clarinet) + note("D", "", 5)) +
                           part(keyAnd(0, horn) + note("G", "", 4), "P2") +
                           part(keyOf(0) + note("C", "", 5), "P3");
  EXPECT_EQ(outputOf(open, full(2)), part(keyAnd(0, clarinet) + note("E", "", 5)) +
                                         part(keyAnd(0, horn) + note("A", "", 4), "P2") +
                                         part(keyOf(0) + note("D", "", 5), "P3"));
  // With the flute first, where the part list names the clarinet and the
  // horn, the score is seen to be in open key all the same.
  const std::string flutesFirst =
      "<part-list><score-part id=\"P3\"><part-name>Flute</part-name>"
      "</score-part><score-part id=\"P1\"><part-name>Clarinet in "
      "B\xE2\x99\xAD</part-name></score-part><score-part id=\"P2\">"
      "<part-name>Horn in F</part-name></score-part></part-list>\n";
  const std::string openFlutesFirst = flutesFirst + part(keyOf(0) + note("C", "", 5), "P3") +
                                      part(keyAnd(0, clarinet) + note("D", "", 5)) +
                                      part(keyAnd(0, horn) + note("G", "", 4), "P2");
  EXPECT_EQ(outputOf(openFlutesFirst, full(2)), flutesFirst +
                                                    part(keyOf(0) + note("D", "", 5), "P3") +
                                                    part(keyAnd(0, clarinet) + note("E", "", 5)) +
                                                    part(keyAnd(0, horn) + note("A", "", 4), "P2"));
  // A part with no key at all moves by the interval as it is spelled: down
  // a diminished fourth, G to D sharp.
  TranspositionRequest down = full(-4);
  down.interval = SpelledInterval{-3, -4};
  EXPECT_EQ(outputOf(part(note("G", "", 4)), down), part(note("D", "1", 4)));
}

TEST(AttributesHandler, AScoreWrittenMeasureByMeasureKeepsEachPartsKey) {
  // One interval for the score; each part goes on in its own key in every
  // measure where it comes again.
  const auto measure = [](int number, const std::string& first, const std::string& second) {
    return "<measure number=\"" + std::to_string(number) + "\"><part id=\"P1\">" + first +
           "</part><part id=\"P2\">" + second + "</part></measure>";
  };
  const std::string score = measure(1, keyOf(0) + note("C", "", 4), keyOf(2) + note("D", "", 4)) +
                            measure(2, note("F", "1", 4), note("G", "1", 4));
  const std::string expected =
      measure(1, keyOf(-6) + note("G", "-1", 4), keyOf(-4) + note("A", "-1", 4)) +
      measure(2, note("C", "", 5), note("D", "", 5));
  EXPECT_EQ(outputOf(score, full(6)), expected);
}

TEST(AttributesHandler, AKeySpelledStepByStepMovesLikeNotes) {
  const std::string score = part(
      "<attributes><key><key-step>B</key-step><key-alter>-1</key-alter>"
      "<key-accidental>flat</key-accidental><key-step>F</key-step><key-alter>1</key-alter>"
      "<key-octave number=\"1\">4</key-octave></key></attributes>" +
      note("C", "", 4));
  const std::string expected = part(
      "<attributes><key><key-step>C</key-step><key-alter>0</key-alter>"
      "<key-accidental>natural</key-accidental><key-step>G</key-step><key-alter>1</key-alter>"
      "<key-octave number=\"1\">5</key-octave></key></attributes>" +
      note("D", "", 4));
  EXPECT_EQ(outputOf(score, full(2)), expected);
}

TEST(AttributesHandler, AKeysAccidentalBelongsToThePairItFollows) {
  // Only F has a sign: it follows F (up a minor second G natural), and its
  // glyph goes; a quarter-tone sign follows its new alter.
  const std::string score = part(
      "<attributes><key><key-step>B</key-step><key-alter>-1</key-alter>"
      "<key-step>F</key-step><key-alter>1</key-alter>"
      "<key-accidental smufl=\"accidentalSharp\">sharp</key-accidental>"
      "<key-step>E</key-step><key-alter>-0.5</key-alter>"
      "<key-accidental>quarter-flat</key-accidental></key></attributes>" +
      note("G", "", 4));
  std::string expected = part(
      "<attributes><key><key-step>C</key-step><key-alter>-1</key-alter>"
      "<key-step>G</key-step><key-alter>0</key-alter>"
      "<key-accidental>natural</key-accidental>"
      "<key-step>F</key-step><key-alter>-0.5</key-alter>"
      "<key-accidental>quarter-flat</key-accidental></key></attributes>" +
      note("A", "-1", 4));
  EXPECT_EQ(outputOf(score, full(1)), expected);
  // Up a major second the quarter flat becomes a quarter sharp.
  const std::string up = outputOf(score, full(2));
  EXPECT_NE(up.find("<key-step>F</key-step><key-alter>0.5</key-alter>"
                    "<key-accidental>quarter-sharp</key-accidental>"),
            std::string::npos)
      << up;
}

TEST(AttributesHandler, AKeyTagThatCannotBeReadIsPassedOver) {
  // A quote left open inside the attributes: nothing after it can be read
  // as a tag, and reading goes on past it rather than round it again.
  const std::string score = part(
      "<attributes><key \"number=\"1\"><fifths>0</fifths></key></attributes>" + note("C", "", 4));
  const Transposed t = transpose(score, full(2));
  EXPECT_FALSE(t.failure);
  EXPECT_NE(t.out.find("<step>D</step>"), std::string::npos) << t.out;
}

}  // namespace
}  // namespace notavo
