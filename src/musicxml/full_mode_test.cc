// A musician's transposition, element by element: small scores in, the exact
// bytes out, each also fed to the scanner in pieces cut everywhere.

#include <gtest/gtest.h>

#include <string>

#include "musicxml/messages.h"
#include "support/score_fixtures.h"

namespace notavo {
namespace {

TEST(FullMode, ChoosesEachPartsKeyAndSpellsItsNotesInIt) {
  struct Case {
    int fifths, amount;
    std::string from;  // step, alter, octave
    int newFifths;
    std::string to;
  };
  for (const Case& c : {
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
  EXPECT_EQ(t.console,
            "----- measure 1 ------\n(51) 4 E- - 4 F-\n(54) 4 F+ - 4 G \n(59) 4 B  - 5 C \n");
}

TEST(FullMode, AKeyMovesAlikeHoweverItIsWritten) {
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

TEST(FullMode, AKeyBeyondSevenFlipsToItsTwinWithItsNotes) {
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

TEST(FullMode, AStaffWithAKeyOfItsOwn) {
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

TEST(FullMode, AccidentalsFollowTheNewAlterAndKeepTheirAttributes) {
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

TEST(FullMode, AnOrnamentsAccidentalMarkFollowsItsAuxiliaryNote) {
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

TEST(FullMode, FretsMoveAndAFretBelowZeroTakesALowerString) {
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

TEST(FullMode, AFretOffATablatureStaffIsAHintThatStaysWhenItCannotMove) {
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

TEST(FullMode, HeldElementsEndWhereXmlSaysEvenWithBlanksBeforeTheirClose) {
  const std::string harmony = "<harmony><root><root-step>C</root-step></root></harmony >";
  const std::string score =
      part(keyOf(0) + harmony + note("E", "", 4, "<accidental>natural</accidental >") +
           "<harmony\n  print-frame=\"no\"><root><root-step>F</root-step></root></harmony\n>" +
           note("G", "", 4,
                "<notations ><ornaments><trill-mark/><accidental-mark>sharp"
                "</accidental-mark></ornaments></notations\t>"));
  std::string expected =
      part(keyOf(2) + "<harmony><root><root-step>D</root-step></root></harmony >" +
           note("F", "1", 4, "<accidental>sharp</accidental >") +
           "<harmony\n  print-frame=\"no\"><root><root-step>G</root-step></root></harmony\n>" +
           note("A", "", 4,
                "<notations ><ornaments><trill-mark/><accidental-mark>sharp"
                "</accidental-mark></ornaments></notations\t>"));
  EXPECT_EQ(outputOf(score, full(2)), expected);
}

TEST(FullMode, ATransposingInstrumentKeepsItsDistanceFromConcertPitch) {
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

TEST(FullMode, APartsFirstKeyCountsWhereverItStands) {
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

TEST(FullMode, ChordSymbolsMoveWithTheirPrintedNames) {
  const std::string score =
      part(keyOf(0) +
           "<harmony><root><root-step text=\"C#\">C</root-step><root-alter>1</root-alter></root>"
           "<kind>major</kind><bass><bass-step>E</bass-step><bass-alter>-1</bass-alter></bass>"
           "</harmony><harmony><root><root-step text=\"D\">D</root-step></root><kind>minor</kind>"
           "</harmony><harmony><root><root-step text=\"G\u266D\">G</root-step><root-alter>-1"
           "</root-alter></root><kind>major</kind></harmony><harmony><numeral><numeral-root>1"
           "</numeral-root><numeral-key><numeral-fifths>0</numeral-fifths><numeral-mode>major"
           "</numeral-mode></numeral-key></numeral><kind>major</kind></harmony>");
  const std::string expected = part(
      keyOf(-5) +
      "<harmony><root><root-step text=\"D\">D</root-step></root>"
      "<kind>major</kind><bass><bass-step>F</bass-step><bass-alter>-1</bass-alter></bass>"
      "</harmony><harmony><root><root-step text=\"Eb\">E</root-step><root-alter>-1</root-alter>"
      "</root><kind>minor</kind></harmony><harmony><root><root-step text=\"A\u266D\u266D\">A"
      "</root-step><root-alter>-2</root-alter></root><kind>major</kind></harmony><harmony>"
      "<numeral><numeral-root>1</numeral-root><numeral-key><numeral-fifths>-5</numeral-fifths>"
      "<numeral-mode>major</numeral-mode></numeral-key></numeral><kind>major</kind></harmony>");
  EXPECT_EQ(outputOf(score, full(1)), expected);
}

TEST(FullMode, AChordSymbolMovesAlikeHoweverItIsWritten) {
  // Read going from one child that may matter to the next, or, where markup
  // or a child holding more than text stands, tag by tag: the same outcome.
  struct Case {
    std::string written, moved;
  };
  const Case cases[] = {
      {"<root><root-step>C</root-step ></root><bass><bass-step>E</bass-step></bass>",
       "<root><root-step>D</root-step ></root><bass><bass-step>F</bass-step>"
       "<bass-alter>1</bass-alter></bass>"},
      {"<root print-object=\"yes>\"><root-step>C</root-step></root><staff>1</staff>",
       "<root print-object=\"yes>\"><root-step>D</root-step></root><staff>1</staff>"},
      {"<root><!-- <root-step>C</root-step> --><root-step>F</root-step></root>",
       "<root><!-- <root-step>C</root-step> --><root-step>G</root-step></root>"},
      {"<root><root-step>B</root-step><root-alter>-1</root-alter></root><root-stepx/>",
       "<root><root-step>C</root-step></root><root-stepx/>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(outputOf(part(keyOf(0) + "<harmony>" + c.written + "</harmony>"), full(2)),
              part(keyOf(2) + "<harmony>" + c.moved + "</harmony>"))
        << c.written;
  }
  // A step that holds a tag is no step, read either way.
  const Transposed t = transpose(
      part(keyOf(0) + "<harmony><root><root-step>C<x/></root-step></root></harmony>"), full(2));
  ASSERT_TRUE(t.failure);
  EXPECT_EQ(t.failure->reason, messages::kBadChordStep);
}

TEST(FullMode, AChordNameThatCannotBeReadIsDroppedWithAWarning) {
  const std::string score =
      part(keyOf(0) +
           "<harmony><root><root-step text=\"C\" print-object=\"yes\">C</root-step>"
           "</root><kind text=\"\">major</kind></harmony><harmony><root>"
           "<root-step text=\"Do\">C</root-step></root><kind>major</kind></harmony>"
           "<harmony><root><root-step text=\"\">C</root-step></root></harmony>");
  const Transposed t = transpose(score, full(2));
  ASSERT_FALSE(t.failure);
  EXPECT_EQ(t.out, part(keyOf(2) +
                        "<harmony><root><root-step text=\"D\" print-object=\"yes\">D</root-step>"
                        "</root><kind text=\"\">major</kind></harmony><harmony><root>"
                        "<root-step>D</root-step></root><kind>major</kind></harmony>"
                        "<harmony><root><root-step text=\"\">D</root-step></root></harmony>"));
  ASSERT_EQ(t.warnings.size(), 1u);
  EXPECT_EQ(t.warnings[0].reason, messages::kChordTextDropped);
  EXPECT_EQ(t.warnings[0].offset, score.find("Do"));
}

TEST(FullMode, AChordDiagramMovesWithItsChord) {
  const auto harmony = [](const std::string& step, const std::string& first,
                          const std::vector<int>& frets) {
    std::string frame = "<frame><frame-strings>6</frame-strings><frame-frets>4</frame-frets>";
    if (!first.empty()) frame += "<first-fret>" + first + "</first-fret>";
    int string = 6;
    for (const int fret : frets) {
      frame += "<frame-note><string>" + std::to_string(string--) + "</string><fret>" +
               std::to_string(fret) + "</fret><fingering>1</fingering></frame-note>";
    }
    return "<harmony><root><root-step>" + step + "</root-step></root><kind>major</kind>" + frame +
           "</frame></harmony>";
  };
  // G major as an open chord: up a tone, every fret two higher.
  EXPECT_EQ(outputOf(part(keyOf(1) + harmony("G", "", {3, 2, 0, 0, 0, 3})), full(2)),
            part(keyOf(3) + harmony("A", "", {5, 4, 2, 2, 2, 5})));
  // Down a tone an open string would fall below 0: the shape goes up ten.
  EXPECT_EQ(outputOf(part(keyOf(1) + harmony("G", "3", {3, 2, 0, 0, 0, 3})), full(-2)),
            part(keyOf(-1) + harmony("F", "13", {13, 12, 10, 10, 10, 13})));
  // A barre shape down a semitone stays where it can, its first fret with it.
  EXPECT_EQ(outputOf(part(keyOf(0) + harmony("C", "8", {8, 10, 10, 9, 8, 8})), full(-1)),
            part(keyOf(5) + harmony("B", "7", {7, 9, 9, 8, 7, 7})));
}

TEST(FullMode, KeepsTheLayoutOfAPitchWrittenOneTagALine) {
  // The <pitch> line keeps its own indentation; a new alter is a line of its
  // own, indented like the step.
  const std::string score =
      "<part id=\"P1\">\n  <attributes>\n    <key>\n      <fifths>0</fifths>\n    </key>\n"
      "  </attributes>\n  <note>\n      <pitch>\n\t  <step>C</step>\n\t  <octave>4</octave>\n"
      "      </pitch>\n  </note>\n</part>\n";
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
    return "<part id=\"P1\">\n  <attributes><key><fifths>" + std::string(key) +
           "</fifths></key></attributes>\n      <note>\n        <pitch>\n" + std::string(first) +
           "        </pitch>\n        <accidental>" + std::string(sign) +
           "</accidental>\n      </note>\n      <note>\n        <pitch>\n" + std::string(second) +
           "        </pitch>\n      </note>\n</part>\n";
  };
  EXPECT_EQ(outputOf(score("0",
                           "          <step>C</step>\n          <alter>1</alter>\n"
                           "          <octave>4</octave>\n",
                           "sharp", "          <step>E</step>\n          <octave>4</octave>\n"),
                     full(1)),
            score("-5", "          <step>D</step>\n          <octave>4</octave>\n", "natural",
                  "          <step>F</step>\n          <octave>4</octave>\n"));
}

TEST(FullMode, AChordsAlterComesAndGoesAsALineOfItsOwn) {
  const std::string score =
      "<part id=\"P1\">\n  <harmony>\n    <root>\n      <root-step>D</root-step>\n"
      "    </root>\n  </harmony>\n  <harmony>\r\n    <root>\r\n      <root-step>C</root-step>\r\n"
      "      <root-alter>1</root-alter>\r\n    </root>\r\n  </harmony>\n</part>\n";
  const std::string expected =
      "<part id=\"P1\">\n  <harmony>\n    <root>\n      <root-step>E</root-step>\n"
      "      <root-alter>-1</root-alter>\n    </root>\n  </harmony>\n  <harmony>\r\n    <root>\r\n"
      "      <root-step>D</root-step>\r\n    </root>\r\n  </harmony>\n</part>\n";
  EXPECT_EQ(outputOf(score, full(1)), expected);
}

TEST(FullMode, AScoreWrittenMeasureByMeasureKeepsEachPartsKey) {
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

TEST(FullMode, AKeySpelledStepByStepMovesLikeNotes) {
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

TEST(FullMode, AKeysAccidentalBelongsToThePairItFollows) {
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

TEST(FullMode, AKeyTagThatCannotBeReadIsPassedOver) {
  // A quote left open inside the attributes: nothing after it can be read
  // as a tag, and reading goes on past it rather than round it again.
  const std::string score = part(
      "<attributes><key \"number=\"1\"><fifths>0</fifths></key></attributes>" + note("C", "", 4));
  const Transposed t = transpose(score, full(2));
  EXPECT_FALSE(t.failure);
  EXPECT_NE(t.out.find("<step>D</step>"), std::string::npos) << t.out;
}

TEST(FullMode, WhatCannotBeReadIsRefusedWithItsReason) {
  struct Case {
    std::string body;
    std::string_view reason;
  };
  for (const Case& c : {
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
    ASSERT_TRUE(t.failure) << c.body;
    EXPECT_EQ(t.failure->reason, c.reason) << c.body;
  }
}

TEST(FullMode, ElementsLongerThanTheyCanBeAreRefused) {
  // An element held whole, and a note that waits for its staff, are held
  // for at most 64 KiB.
  const std::string filler(70 * 1024, ' ');
  const Transposed attributes = transpose(part("<attributes>" + filler + "</attributes>"), full(2));
  ASSERT_TRUE(attributes.failure);
  EXPECT_EQ(attributes.failure->reason, messages::kElementTooLong);

  const std::string staves =
      "<attributes><staves>2</staves><key number=\"1\"><fifths>0</fifths></key>"
      "<key number=\"2\"><fifths>6</fifths></key></attributes>";
  const Transposed waiting =
      transpose(part(staves + note("F", "1", 4, filler + "<staff>2</staff>")), full(2));
  ASSERT_TRUE(waiting.failure);
  EXPECT_EQ(waiting.failure->reason, messages::kNoteTooLong);
}

TEST(FullMode, ElementsThatNeverCloseAreRefused) {
  const Transposed open = transpose(part(keyOf(0)) + "<harmony><root>", full(2));
  ASSERT_TRUE(open.failure);
  EXPECT_EQ(open.failure->reason, messages::kEndsInsideElement);
  const Transposed bad =
      transpose(part(keyOf(0) + "<attributes><key><fifths>x</fifths></key></attributes>"), full(2));
  ASSERT_TRUE(bad.failure);
  EXPECT_EQ(bad.failure->reason, messages::kBadFifths);
}

}  // namespace
}  // namespace notavo
